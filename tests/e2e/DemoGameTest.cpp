#include "EngineRun.h"
#include "Font.h"
#include "GLTestContext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Pixels of the 800 x 600 window that differ clearly between two screenshots.
int differingPixels(const Picture& a, const Picture& b) {
    int n = 0, pa[3], pb[3];
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 800; x += 4) {
            a.pixel(x, y, pa);
            b.pixel(x, y, pb);
            if (std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) > 60) ++n;
        }
    return n;
}

// The demo reads its keys as held in a frame: a press must outlast one, slow as they may be.
void press(const EngineRun& engine, const std::string& key) {
    engine.keyDown(key);
    runCommand("sleep 0.6");
    engine.keyUp(key);
}

// The player's position in the demo's saved game (the first three floats of the file).
Float3 savedPosition(const EngineRun& engine) {
    const std::string bytes = engine.readFile("demo.sav");
    Float3 p(0.f, 0.f, 0.f);
    if (bytes.size() >= 12) std::memcpy(&p, bytes.data(), 12);
    return p;
}

}  // namespace

// What `make run` starts: the title, Enter, the up arrow walks the player (the demo's save key
// tells where it is), the mouse turns the view; Escape ends it.
TEST(DemoGame, TitleThenPlay) {
    EngineRun engine;
    ASSERT_TRUE(engine.startCommittedGame("demo")) << engine.errors();
    engine.mouseMove(400, 300);
    runCommand("sleep 1");
    const Picture title = engine.screenshot("title");
    int rgb[3];
    title.pixel(400, 250, rgb);  // the title's sky, around its name
    EXPECT_GT(rgb[2], 150) << rgb[0] << "," << rgb[1] << "," << rgb[2];

    press(engine, "Return");
    runCommand("sleep 1.5");
    const Picture playing = engine.screenshot("playing");
    EXPECT_GT(differingPixels(title, playing), 2000);

    press(engine, "1");
    ASSERT_TRUE(engine.waitForOutput("Saving game into file demo.sav\n")) << engine.errors();
    const Float3 before = savedPosition(engine);
    engine.keyDown("Up");
    runCommand("sleep 1.5");
    engine.keyUp("Up");
    runCommand("sleep 1");  // the demo takes one save every two seconds
    const size_t saves = engine.output().size();
    press(engine, "1");
    for (int wait = 0; wait < 100 && engine.output().find("Saving game", saves) == std::string::npos; ++wait)
        runCommand("sleep 0.1");
    const Float3 after = savedPosition(engine);
    EXPECT_GT(std::hypot(after.x() - before.x(), after.z() - before.z()), 5.f) << before << " to " << after;

    engine.mouseMove(560, 300);  // an 80 degree turn of the camera
    runCommand("sleep 0.5");
    const Picture turned = engine.screenshot("turned");
    EXPECT_GT(differingPixels(playing, turned), 2000);

    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    EXPECT_EQ(engine.errors(), "");
}

// The game to start from: its line of text shows, A opens the editor (its overlay changes the
// picture), Escape ends it.
TEST(EmptyGame, StartsShowsItsLineAndOpensTheEditor) {
    EngineRun engine;
    ASSERT_TRUE(engine.startCommittedGame("empty")) << engine.errors();
    runCommand("sleep 1");
    const Picture playing = engine.screenshot("playing");
    int bright = 0, rgb[3];
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 300; ++x) {
            playing.pixel(x, y, rgb);
            bright += rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200;
        }
    EXPECT_GT(bright, 100) << "the line of text";

    press(engine, "a");
    runCommand("sleep 1");
    EXPECT_GT(differingPixels(playing, engine.screenshot("editing")), 500);
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    EXPECT_EQ(engine.errors(), "");
}

// The font strip made by our asset tool holds exactly the 94 printable glyphs '!' to '~'.
TEST(DemoGame, FontStripHasEveryGlyph) {
    ensureGLContext();
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(CUBIST_SOURCE_DIR "/games/demo"), 0);
    Font* font = new Font();
    ASSERT_EQ(chdir(previous), 0);
    int glyphs = 0;
    for (int c = 0; c < 256; ++c) glyphs += font->glyphStart[c] >= 0;
    EXPECT_EQ(glyphs, 94);
    for (int c = '!'; c <= '~'; ++c) EXPECT_GE(font->glyphStart[c], 0) << static_cast<char>(c);
    delete font;
}
