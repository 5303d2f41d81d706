#include "EngineRun.h"
#include "TestGame.h"

#include <gtest/gtest.h>
// After the test framework: Xlib defines macros (None, Status) that its headers use as names.
#include <X11/Xlib.h>

#include <string>

namespace {

// What a window manager sends when its close button is pressed (the virtual display has no
// window manager, so the test sends it itself).
bool sendCloseRequest(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

}  // namespace

// The close button ends the run as Escape does: the script's uninit function runs and the process
// exits with 0.
TEST(WindowCloseRun, CloseButtonRunsTheOrderlyShutdown) {
    EngineRun engine;
    writeGameFolder(engine.folder(), worldFileBytes({}),
                    "function lua_onInitGame() end\n"
                    "function lua_onUninitGame() print('uninit') end\n"
                    "function lua_getNbObjects() return 0 end\n"
                    "function lua_loop() clearBackground() draw3DWorld() draw2DWorld() print('frame') end\n");
    engine.start();
    ASSERT_TRUE(engine.waitForOutput("lua print: frame")) << engine.errors();
    ASSERT_TRUE(engine.waitForWindow());
    ASSERT_TRUE(sendCloseRequest(engine.windowId()));
    EXPECT_EQ(engine.waitForExit(), 0) << engine.errors();
    EXPECT_NE(engine.output().find("lua print: uninit\n"), std::string::npos) << engine.output();
    EXPECT_EQ(engine.errors().find("ERROR"), std::string::npos) << engine.errors();
}
