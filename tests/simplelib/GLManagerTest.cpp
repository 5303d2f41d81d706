/*
 * Tests the engine's GLUT callbacks and window helpers through the process-wide state they write:
 * the keyboard manager, the mouse globals, the screen and scene sizes, and the frame timing. Input
 * tests swap in their own KeyboardManager so key codes and events can be read directly. Window
 * tests share one GL context made by ensureGLContext, so a test that changes scene settings or the
 * colour puts them back.
 */
#include "CaptureOutput.h"
#include "GLManager.h"
#include "GLTestContext.h"
#include "KeyboardManager.h"
#include "Scene2D.h"
#include "Scene3D.h"

#include <GL/freeglut.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

TEST(FrameCap, SleepsUntilTenMilliseconds) {
    struct Case {
        int64_t elapsed;
        int sleep;
    };
    // Elapsed time is in microseconds. Its whole milliseconds are taken from 10 and the result is
    // floored at 0: 9500 gives 10 - 9 = 1, 999 gives 10, and 12000 gives 0.
    const Case cases[] = {{3000, 7}, {9500, 1}, {9999, 1}, {10000, 0}, {12000, 0}, {0, 10}, {999, 10}};
    for (const Case& c : cases) EXPECT_EQ(frameCapSleepMs(c.elapsed), c.sleep) << c.elapsed;
}

class InputTest : public testing::Test {
protected:
    // The callbacks write to the global keyboardManager, so the fixture points it at its own
    // keyboard and restores it in TearDown. The mouse globals outlive each test, so they are reset
    // here.
    void SetUp() override {
        saved = keyboardManager;
        keyboardManager = &keyboard;
        mouseEvents.clear();
        mousePosition = Int2(0, 0);
        for (bool& b : mouseButtons) b = false;
    }
    void TearDown() override { keyboardManager = saved; }
    KeyboardManager keyboard;
    KeyboardManager* saved = nullptr;
};

TEST_F(InputTest, KeyCodes) {
    struct Case {
        bool special;
        int key;
        int code;
    };
    // GLUT special keys move to their own codes: the arrows to 28 to 31, the page keys to 33 and
    // 34, and F1 to F12 from 256 up (F5 is 256 + 4 = 260). Plain keys keep their byte, including
    // 233.
    const Case cases[] = {
        {true, GLUT_KEY_PAGE_UP, 33},
        {true, GLUT_KEY_PAGE_DOWN, 34},
        {true, GLUT_KEY_F1, 256},
        {true, GLUT_KEY_F5, 260},
        {true, GLUT_KEY_F12, 267},
        {true, GLUT_KEY_LEFT, 29},
        {true, GLUT_KEY_UP, 30},
        {true, GLUT_KEY_RIGHT, 28},
        {true, GLUT_KEY_DOWN, 31},
        {false, '!', 33},
        {false, 27, 27},
        {false, 'A', 'A'},
        {false, 233, 233},
    };
    // Each key is pressed and released alone, so exactly one event is queued and the key's state
    // goes to true and back to false.
    for (const Case& c : cases) {
        keyboard.keyEvents.clear();
        if (c.special)
            specialKeyDown(c.key, 0, 0);
        else
            keyDown(static_cast<unsigned char>(c.key), 0, 0);
        ASSERT_EQ(keyboard.keyEvents.size(), 1u) << c.key;
        EXPECT_EQ(keyboard.keyEvents[0], c.code) << c.key;
        EXPECT_TRUE(keyboard.keys[c.code]);
        if (c.special)
            specialKeyUp(c.key, 0, 0);
        else
            keyUp(static_cast<unsigned char>(c.key), 0, 0);
        EXPECT_FALSE(keyboard.keys[c.code]);
    }
}

TEST_F(InputTest, IgnoredSpecialKeysAndRepeats) {
    // Home, End, Insert and Shift make no event, while a repeated key makes one event per press.
    for (int key : {GLUT_KEY_HOME, GLUT_KEY_END, GLUT_KEY_INSERT, GLUT_KEY_SHIFT_L}) specialKeyDown(key, 0, 0);
    EXPECT_TRUE(keyboard.keyEvents.empty());
    keyDown('e', 0, 0);
    keyDown('e', 0, 0);
    EXPECT_EQ(keyboard.keyEvents, (std::vector<int>{'e', 'e'}));
}

TEST_F(InputTest, IsKeyPressedIgnoresCase) {
    keyboard.keys['A'] = true;
    EXPECT_TRUE(keyboard.isKeyPressed('a'));
    EXPECT_TRUE(keyboard.isKeyPressed('A'));
    EXPECT_FALSE(keyboard.isKeyPressed('b'));
    // The char '\xE9' is negative where char is signed, yet it still finds index 0xE9.
    keyboard.keys[0xE9] = true;
    EXPECT_TRUE(keyboard.isKeyPressed('\xE9'));
}

// Only A to Z change: their neighbours, accented letters and the F keys keep their codes.
TEST(LowerCase, OnlyLatinCapitalsChange) {
    // A to Z gain 32. '@' and '[' sit just outside that range and stay as they are, as do 0xC9,
    // Escape and the F2 code 257.
    const int cases[][2] = {{'A', 'a'}, {'Z', 'z'},   {'q', 'q'}, {'@', '@'},
                            {'[', '['}, {0xC9, 0xC9}, {27, 27},   {257, 257}};
    for (const auto& c : cases) EXPECT_EQ(lowerCase(c[0]), c[1]) << c[0];
}

TEST_F(InputTest, MouseEvents) {
    ensureGLContext();  // motion converts through the 2D scene
    mouseButton(GLUT_LEFT_BUTTON, GLUT_DOWN, 5, 6);
    EXPECT_TRUE(mouseButtons[0]);
    EXPECT_EQ(mousePosition, Int2(0, 0));  // clicks do not move the pointer position
    mouseMotion(7, 8);
    mouseButton(GLUT_LEFT_BUTTON, GLUT_UP, 7, 8);
    mousePassiveMotion(9, 10);
    mouseButton(3, GLUT_DOWN, 9, 10);  // wheel notches arrive as buttons 3 and 4
    EXPECT_FALSE(mouseButtons[0]);
    EXPECT_EQ(mousePosition, Int2(9, 10));
    EXPECT_EQ(mouseScenePosition, Int2(9, 10));

    // Each row is x, y, button, state. Clicks carry the button and GLUT_DOWN (0) or GLUT_UP (1),
    // drags carry button -1 and state 2, passive moves carry button -1 and state 3, and the wheel
    // notch is button 3.
    const int expected[5][4] = {{5, 6, 0, 0}, {7, 8, -1, 2}, {7, 8, 0, 1}, {9, 10, -1, 3}, {9, 10, 3, 0}};
    ASSERT_EQ(mouseEvents.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const MouseEvent& e = mouseEvents[i];
        EXPECT_EQ((std::vector<int>{e.x, e.y, e.button, e.state}), std::vector<int>(expected[i], expected[i] + 4)) << i;
    }
}

class WindowTest : public testing::Test {
protected:
    void SetUp() override { ensureGLContext(); }
};

TEST_F(WindowTest, ReshapeUpdatesSizes) {
    CaptureStdout capture;
    // reshape sets the viewport, both scene sizes and the 3D aspect: 400 / 300 gives 4 / 3.
    reshape(400, 300);
    std::string out = capture.take();
    EXPECT_EQ(out, "Rescaling to (400,300)\n");
    EXPECT_EQ(screenSize, Int2(400, 300));
    EXPECT_EQ(scene2D->windowSize, Int2(400, 300));
    EXPECT_EQ(scene2D->sceneSize, Int2(400, 300));
    EXPECT_FLOAT_EQ(scene3D->aspect, 4.f / 3.f);
    int viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 400);

    // When the scene does not follow the window, its size stays and it is scaled instead: 400
    // across an 800-wide window gives 0.5.
    scene2D->followWindow = false;
    CaptureStdout again;
    reshape(800, 600);
    again.take();
    EXPECT_EQ(scene2D->sceneSize, Int2(400, 300));  // stretched, not followed
    EXPECT_FLOAT_EQ(scene2D->sceneScale.x(), 0.5f);
    // Later tests share this GL context, so the scene is put back to following the window at its
    // current size.
    scene2D->followWindow = true;
    scene2D->sceneSize = Int2(800, 600);
    scene2D->apply2D();
}

TEST_F(WindowTest, FirstFrameReportsCappedPeriodThenFramesLastTenMs) {
    // With no previous frame end, the first period is reported as the cap of 200000; later frames
    // last at least 10000 because of the frame cap.
    lastFrameEnd = 0;
    loopEvent();
    EXPECT_EQ(periodDuration, 200000);
    for (int i = 0; i < 3; ++i) {
        loopEvent();
        EXPECT_GE(periodDuration, 10000);
    }
    // After a frame, the red channel of the current colour is back at 1.
    float color[4];
    glGetFloatv(GL_CURRENT_COLOR, color);
    EXPECT_EQ(color[0], 1.f);
}

TEST_F(WindowTest, CurrentColorAndClear) {
    // 0.5 of 255 is 127.5, which comes back as 127.
    glColor4f(0.5f, 1.f, 0.f, 1.f);
    EXPECT_EQ(getCurrentColor(), Color(127, 255, 0, 255));
    // Restored so that later tests in the shared context draw in white.
    glColor4f(1.f, 1.f, 1.f, 1.f);

    clearScreen(RED);
    glFinish();
    unsigned char pixel[4];
    // The clear goes into the back buffer, so that is the buffer read back.
    glReadBuffer(GL_BACK);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
}

TEST_F(WindowTest, ExtensionsFileListsTheContext) {
    std::ifstream in("extensions.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // The extensions file in the working folder must start with "supported:" and end with " :",
    // with the names in between.
    ASSERT_EQ(s.rfind("supported:", 0), 0u);
    EXPECT_EQ(s.substr(s.size() - 2), " :");
    EXPECT_NE(s.find("GL_ARB_vertex_buffer_object"), std::string::npos);
}

// Without buffer objects the engine stops at start with the condition written as it always was.
TEST(WindowDeathTest, NoBufferObjectsReportsTheCondition) {
    // setenv runs inside the child process that EXPECT_EXIT starts, so the parent's environment
    // keeps the extension for the other tests.
    EXPECT_EXIT(
        {
            setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_vertex_buffer_object", 1);
            ensureGLContext();
        },
        testing::ExitedWithCode(1),
        testing::HasSubstr("Condition: isExtensionSupported( \"GL_ARB_vertex_buffer_object\" )\n"));
}
