#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

// Every printed number of the run, in order.
std::vector<int> printedNumbers(const std::string& out) {
    std::vector<int> numbers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("lua print: ", 0) == 0) numbers.push_back(std::stoi(line.substr(11)));
    return numbers;
}

}  // namespace

// On a floor, the up arrow walks the player toward -z (the camera looks that way) until a wall
// at z = 60 stops it. The script keeps the camera straight and prints z every frame.
TEST(PlayerRun, WalksForwardUntilAWall) {
    EngineRun engine;
    writeCubeTexture(engine.folder(), "stone.png", 120, 120, 120);
    const TestZone floor{{160.f, -5.f, 160.f}, {320.f, 10.f, 320.f}, 0, 0};
    const TestZone wall{{100.f, 10.f, 55.f}, {100.f, 20.f, 10.f}, 0, 0};
    const std::string script =
        "function lua_onInitGame() setPlayerPosition(100, 0.5, 100) end\n"
        "function lua_onUninitGame() end\n"
        "function lua_getNbObjects() return 0 end\n"
        "function lua_loop()\n"
        "  setCameraAngleAndDistance(0, 0, 30)\n"
        "  clearBackground() draw3DWorld() draw2DWorld()\n"
        "  local x, y, z = getPlayerPosition() print(z)\n"
        "end\n";
    writeGameFolder(engine.folder(), worldFileBytes({"stone.png"}, {floor, wall}), script);
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("lua print: 100\n")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    engine.mouseMove(400, 300);  // the centre: looking around turns by nothing from here
    runCommand("sleep 0.3");
    const size_t before = printedNumbers(engine.output()).size();
    // Held until the player stands at the wall, then a little longer against it: a loaded machine
    // draws fewer frames a second, so a fixed time would not always reach the wall.
    engine.keyDown("Up");
    for (int i = 0; i < 300; ++i) {
        const std::vector<int> seen = printedNumbers(engine.output());
        if (seen.size() > before + 10 && seen.back() <= 61) break;
        runCommand("sleep 0.1");
    }
    runCommand("sleep 0.5");
    engine.keyUp("Up");
    runCommand("sleep 0.3");
    engine.key("Escape");
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();

    const std::vector<int> z = printedNumbers(engine.output());
    ASSERT_GT(z.size(), before + 10);
    EXPECT_EQ(z[before - 1], 100);  // standing still before the key
    bool walked = false;
    for (size_t i = before; i < z.size(); ++i) {
        walked = walked || (z[i] < 95 && z[i] > 62);
        EXPECT_GE(z[i], 60) << "through the wall at frame " << i;
    }
    EXPECT_TRUE(walked);
    EXPECT_LE(z.back(), 61);  // stopped at the wall
}
