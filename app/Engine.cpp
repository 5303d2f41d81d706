#include "Engine.h"
#include "DeviceManager.h"
#include "EngineConstants.h"
#include "ErrorReport.h"
#include "Font.h"
#include "GLManager.h"
#include "Image.h"
#include "KeyboardManager.h"
#include "SavedGame.h"
#include "Scene2D.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "Sprite.h"
#include "SpriteManager.h"
#include "CustomObject.h"
#include "Player.h"
#include "PngWriter.h"
#include "ScriptHost.h"
#include "VBO.h"
#include "World.h"
#include "platform/OpenFile.h"
#include "platform/Platform.h"

#include <GL/glew.h>
#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <system_error>

// The engine's own keys, outside the cube-type dialog; they do not reach the editor.
static const int KEY_RELOAD_SCRIPT = KEY_F5;
static const int KEY_SCREENSHOT = KEY_F12;
static const char* const SCREENSHOT_FOLDER = "screenshots";

static std::vector<unsigned char> readShownPicture(int& width, int& height);

Engine::Engine(const std::string& programPath, bool isDevMode)
    : world(nullptr), running(true), font(nullptr), soundManager(nullptr), script(nullptr) {
    ScriptHost::keepsErrors = isDevMode;
    std::printf("================ Initializing ...\n");
    createDeviceManager(programPath, "", START_WINDOW_WIDTH, START_WINDOW_HEIGHT, false);
    soundManager = new SoundManager(programPath);
    font = new Font();

    scene2D->followWindow = true;
    scene2D->apply2D();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // Front faces culled: the 2D scene's downward y turns the sprites' quads into back faces, and
    // culling the back would hide the loading screen.
    glCullFace(GL_FRONT);

    loopEvent();
    clearScreen(BLACK);
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
    showLoadingScreen();

    world = new World(font, soundManager);
    // The script's top level may already ask about the world.
    currentWorld = world;
    reloadScript();
    std::printf("================ Initialized, first draw ...\n");
}

Engine::~Engine() {
    // A run that ended normally keeps unsaved editor work aside; a fatal report never gets here.
    if (!running) world->editor.autosave.writeNow(world->indexedWorld);
    unloadScript();
    delete world;
    world = nullptr;
    delete soundManager;
    soundManager = nullptr;
    delete font;
    font = nullptr;
    destroyDeviceManager();
}

void Engine::showLoadingScreen() {
    Sprite* logo = spriteManager->addSprite(LOGO_FILE_NAME, 2);
    font->drawText(-1, "Loading...", Float2(1.f, 1.f), 10, 10);
    logo->position = scene2D->sceneSize * 0.5f;
    logo->geometryDirty = true;
    logo->draw();
    loopEvent();
    spriteManager->removeSprite(logo);
}

void Engine::reloadScript() {
    std::printf("==== Reload script file\n");
    unloadScript();
    startScript();
    std::printf("==== Script file reloaded\n");
}

void Engine::reloadScriptKeepingGlobalVars() {
    std::printf("==== Reload script file\n");
    if (script) script->callScriptFunction("lua_onUninitGame");
    // Taken after the old script's last word; they win over what the new one's init sets, as
    // they are the game's progress.
    const std::map<std::string, int32_t> kept = globalVars;
    releaseScript();
    startScript();
    for (const auto& entry : kept) globalVars[entry.first] = entry.second;
    // A new error of the reloaded file is announced again, over the same picture.
    isFailureAnnounced = false;
    std::printf("==== Script file reloaded\n");
}

void Engine::startScript() {
    script = new ScriptHost(soundManager, font);
    currentWorld = world;
    script->callScriptFunction("lua_onInitGame");
}

void Engine::unloadScript() {
    if (!script) return;
    script->callScriptFunction("lua_onUninitGame");
    releaseScript();
}

void Engine::releaseScript() {
    if (!script) return;
    // Every loaded object type gets its unload function, from this script.
    currentScript = script;
    beginObjectFrame();
    unloadUnusedObjectTypes();
    globalVars.clear();
    delete script;
    script = nullptr;
    currentScript = nullptr;
}

bool Engine::isCubeTypeDialogOpen() const { return world->editor.dialogStep > 0; }

void Engine::loop() {
    int64_t t0 = platform::monotonicMicroseconds();
    int32_t swapTime = loopEvent();
    int64_t loopEventTime = platform::monotonicMicroseconds() - t0;

    for (int code : keyboardManager->keyEvents)
        if (lowerCase(code) == KEY_ESCAPE && !isCubeTypeDialogOpen()) running = false;

    // The close button: the shutdown is the one Escape starts, but the frame ends here, as the
    // window and its context are gone and there is nothing left to draw into.
    if (quitRequested || isWindowClosed) {
        running = false;
        return;
    }

    handleKeys();
    handleMouse();
    world->editor.autosave.update(world->indexedWorld);

    if (script->hasFailed()) {
        showScriptFailure();
        finishFrame();
        return;
    }

    currentWorld = world;
    int64_t m0 = platform::monotonicMicroseconds();
    world->manage(script);
    serveSavedGames();
    int64_t manageTime = platform::monotonicMicroseconds() - m0;

    // The script's settings are the masters; the world draws with its copies of them.
    world->indexedWorld.isWaterEnabled = waterEnable;
    world->worldFogColor = fogColor;

    script->callScriptFunction("lua_loop");
    if (script->hasFailed()) {
        // The error screen replaces the frame the script could not finish.
        showScriptFailure();
        finishFrame();
        return;
    }

    if (keyboardManager->keys[static_cast<int>('o')] || keyboardManager->keys[static_cast<int>('O')])
        drawStatistics(swapTime, loopEventTime, manageTime);
    finishFrame();
}

void Engine::finishFrame() {
    if (!script->hasFailed()) isFailureShown = isFailureAnnounced = false;
    if (isScreenshotAsked) saveScreenshot();
    isScreenshotAsked = false;
}

void Engine::handleKeys() {
    bool isReloadAsked = false;
    for (int code : keyboardManager->keyEvents) {
        // With the cube-type dialog open they stay what they always were there (codes 4 and 11).
        if ((code == KEY_RELOAD_SCRIPT || code == KEY_SCREENSHOT) && !isCubeTypeDialogOpen()) {
            if (code == KEY_SCREENSHOT) isScreenshotAsked = true;
            if (code == KEY_RELOAD_SCRIPT) isReloadAsked = true;
            continue;
        }
        if (!isCubeTypeDialogOpen()) {
            if (lowerCase(code) == 'b' && !isFullScreen) {
                isFullScreen = true;
                glutFullScreen();
            }
            // The window was put in full screen with glutFullScreen, which only
            // glutLeaveFullScreen undoes.
            if (lowerCase(code) == 'v' && isFullScreen) {
                isFullScreen = false;
                glutLeaveFullScreen();
            }
        }
        const int nbObjectTypes = nbScriptObjectTypes();
        const int c = lowerCase(code & 255);
        if (world->isEditorAllowed && c == 'a' && !isCubeTypeDialogOpen()) {
            world->editorMode = !world->editorMode;
        } else if (world->editorMode) {
            if (world->editor.handleEditorKey(code & 255, nbObjectTypes)) globalVars.clear();
        } else {
            // Tested before the step, as scripts may have set any distance.
            float& distance = world->player->cameraDistance;
            if (c == 'p' && distance > 0.f) distance -= 5.f;
            if (c == 'm' && distance < 60.f) distance += 5.f;
        }
    }
    // Once for any number of presses, after the other keys of the frame.
    if (isReloadAsked) reloadScriptKeepingGlobalVars();
}

void Engine::handleMouse() {
    for (const MouseEvent& event : mouseEvents)
        if (world->editorMode)
            world->editor.handleEditorMouse(event);
        else
            world->player->handlePlayerMouse(event);
}

int Engine::nbScriptObjectTypes() const { return script ? script->getNbObjects() : 0; }

// A pending load comes before a pending save; each request is served once.
void Engine::serveSavedGames() {
    const std::string load = pendingLoadFile, save = pendingSaveFile;
    pendingLoadFile.clear();
    pendingSaveFile.clear();
    if (!load.empty()) {
        if (FILE* file = platform::openFileForReading(load, "rb")) {
            std::printf("Loading game from file %s\n", load.c_str());
            world->player->loadPlayerState(file);
            loadGameFile(file);
            std::fclose(file);
        }
    }
    if (!save.empty()) {
        std::printf("Saving game into file %s\n", save.c_str());
        // Written beside the file and renamed over it: a failed save leaves the previous one.
        std::string why;
        if (!writeSavedGame(save, *world->player, why))
            std::printf("Could not save game into file %s: %s\n", save.c_str(), why.c_str());
        else if (!why.empty())
            std::printf("Game saved into file %s, but %s\n", save.c_str(), why.c_str());
    }
}

std::string statisticsText(int64_t period, int32_t swapTime, int64_t loopEventTime, int64_t manageTime,
                           int64_t verticesSent) {
    std::ostringstream text;
    float fps = 1000000.f / static_cast<float>(period);
    // No blank after the three "Time" labels: the overlay has always read so.
    text << "FPS: " << fps << "\n"
         << "Total: " << period << "\n"
         << "Time swap buffers:" << swapTime << "\n"
         << "Time loopEvent:" << loopEventTime << "\n"
         << "Time manage:" << manageTime << "\n";
    if (verticesSent >= 0) text << "Vertices sent:" << verticesSent << "\n";
    return text.str();
}

void Engine::drawStatistics(int32_t swapTime, int64_t loopEventTime, int64_t manageTime) {
    Color saved = getCurrentColor();
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
    // Readable whatever the script drew last.
    scene2D->begin2D();
    int y = font->image->getHeight() + 10;
    std::string text = statisticsText(periodDuration, swapTime, loopEventTime, manageTime, nbVerticesSent);
    font->drawText(-1, text.c_str(), Float2(1.f, 1.f), 10, y);
    glColor4ub(saved.r, saved.g, saved.b, saved.a);
}

std::string screenshotFileName(const std::tm& localTime, bool (*isTaken)(const std::string& path)) {
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &localTime);
    const std::string base = std::string(SCREENSHOT_FOLDER) + "/" + stamp;
    std::string name = base + ".png";
    for (int serial = 2; isTaken(name); ++serial) name = base + "_" + std::to_string(serial) + ".png";
    return name;
}

static bool isPathTaken(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// The picture the user sees: the window as the screen shows it. When the display cannot give
// it, the back buffer, that is the picture this frame drew so far. (GL's front buffer of a
// double-buffered window reads as black with Mesa's software driver.)
static std::vector<unsigned char> readShownPicture(int& width, int& height) {
    std::vector<unsigned char> shown;
    if (platform::readShownWindow(width, height, shown)) return shown;
    width = screenSize.x();
    height = screenSize.y();
    std::vector<unsigned char> bottomFirst(static_cast<size_t>(width) * height * 3);
    if (bottomFirst.empty()) return bottomFirst;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomFirst.data());
    std::vector<unsigned char> topFirst(bottomFirst.size());
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        std::copy_n(&bottomFirst[(height - 1 - row) * rowBytes], rowBytes, &topFirst[row * rowBytes]);
    return topFirst;
}

void Engine::saveScreenshot() {
    int width, height;
    const std::vector<unsigned char> pixels = readShownPicture(width, height);
    std::error_code error;
    std::filesystem::create_directories(SCREENSHOT_FOLDER, error);
    const std::time_t now = std::time(nullptr);
    std::tm localTime{};
    localtime_r(&now, &localTime);
    const std::string name = screenshotFileName(localTime, isPathTaken);
    std::string why;
    if (writePngFile(name, width, height, pixels, why))
        std::printf("Screenshot saved into file %s\n", name.c_str());
    else
        std::printf("Could not save screenshot into file %s: %s\n", name.c_str(), why.c_str());
}

void Engine::showScriptFailure() {
    if (!isFailureShown) {
        isFailureShown = true;
        // Before this frame's swap the window still shows the last picture the script drew whole.
        lastPicture = readShownPicture(lastPictureWidth, lastPictureHeight);
    }
    if (!isFailureAnnounced) {
        isFailureAnnounced = true;
        std::fprintf(stderr, "Script stopped: %s\n", script->failure.c_str());
        std::printf("==== Script stopped by an error; F5 reloads it\n");
    }
    if (world->editorMode) {
        // The editor stays usable: the world is drawn as a plain script would draw it.
        currentWorld = world;
        world->manage(script);
        clearScreen(fogColor);
        world->placeWorldCamera();
        world->draw();
        scene2D->begin2D();
        world->draw2D(0);
    } else {
        clearScreen(BLACK);
        if (!lastPicture.empty()) {
            glDisable(GL_TEXTURE_2D);
            glWindowPos2i(0, lastPictureHeight);
            glPixelZoom(1.f, -1.f);
            glDrawPixels(lastPictureWidth, lastPictureHeight, GL_RGB, GL_UNSIGNED_BYTE, lastPicture.data());
            glPixelZoom(1.f, 1.f);
        }
    }
    scene2D->begin2D();
    const Int2 size = scene2D->sceneSize;
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glColor4ub(0, 0, 0, 170);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(size.x(), 0);
    glVertex2i(size.x(), size.y());
    glVertex2i(0, size.y());
    glEnd();
    glEnable(GL_CULL_FACE);
    glColor4ub(255, 110, 90, 255);
    const std::string text = "Script error (fix world.lua, then press F5):\n" + script->failure;
    font->drawTextBox(Int2(10, 10), size.x() - 20, Float2(1.f, 1.f), text);
    glColor4ub(WHITE.r, WHITE.g, WHITE.b, WHITE.a);
}
