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
#include "ScriptHost.h"
#include "VBO.h"
#include "World.h"
#include "platform/Platform.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <sstream>

// Lower case as in the C locale; key codes above 255 stay as they are.
static int lowerCase(int code) { return code >= 'A' && code <= 'Z' ? code - 'A' + 'a' : code; }

Engine::Engine(const std::string& programPath)
    : world(nullptr), running(true), font(nullptr), soundManager(nullptr), script(nullptr) {
    std::printf("================ Initializing ...\n");
    createDeviceManager(programPath, "", START_WINDOW_WIDTH, START_WINDOW_HEIGHT, false);
    soundManager = new SoundManager(programPath);
    font = new Font();

    scene2D->followWindow = true;
    scene2D->apply2D();

    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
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
    script = new ScriptHost(soundManager, font);
    currentWorld = world;
    script->callScriptFunction("lua_onInitGame");
    std::printf("==== Script file reloaded\n");
}

void Engine::unloadScript() {
    if (!script) return;
    script->callScriptFunction("lua_onUninitGame");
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

    if (quitRequested) {
        running = false;
        return;
    }

    handleKeys();
    handleMouse();

    currentWorld = world;
    int64_t m0 = platform::monotonicMicroseconds();
    world->manage(script);
    serveSavedGames();
    int64_t manageTime = platform::monotonicMicroseconds() - m0;

    world->indexedWorld.isWaterEnabled = waterEnable;
    world->worldFogColor = fogColor;

    script->callScriptFunction("lua_loop");

    if (keyboardManager->keys[static_cast<int>('o')] || keyboardManager->keys[static_cast<int>('O')])
        drawStatistics(swapTime, loopEventTime, manageTime);
}

void Engine::handleKeys() {
    for (int code : keyboardManager->keyEvents) {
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
        if (FILE* file = std::fopen(load.c_str(), "rb")) {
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
        if (!writeSavedGame(save, *world->player, why)) std::printf("Could not save game into file %s\n", save.c_str());
    }
}

std::string statisticsText(int64_t period, int32_t swapTime, int64_t loopEventTime, int64_t manageTime,
                           int64_t verticesSent) {
    std::ostringstream text;
    float fps = 1000000.f / static_cast<float>(period);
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
