#pragma once
// The spine of the program: owns the world, the font, the sound manager and the running
// script, and runs one frame per call of `loop` until `running` goes false.
//
// Creation order: device manager (window, context, 2D/3D scenes, sprites, keyboard), sound
// manager, font, loading screen, world, script. Deletion order: script, world, sound manager,
// font, device manager last.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

class World;
class Font;
class SoundManager;
class ScriptHost;

class Engine {
public:
    World* world;                // owned
    bool running;                // the entry point calls loop while true
    // The owners. The script API's globals of the same names (ScriptState.h) are the copies
    // ScriptHost records; inside Engine's functions these members hide them.
    Font* font;                  // owned
    SoundManager* soundManager;  // owned
    ScriptHost* script;          // owned; null until reloadScript and after unloadScript

    // isDevMode: a script error stops the script and shows on screen instead of ending the program.
    explicit Engine(const std::string& programPath, bool isDevMode = false);
    ~Engine();

    void loop();
    void reloadScript();
    void unloadScript();
    // F5: the script starts again from its file; the world, the player, the camera, the editor
    // and the global variables stay.
    void reloadScriptKeepingGlobalVars();
    // F12: the picture the user sees, into "screenshots/" as PNG.
    void saveScreenshot();

private:
    // Development mode: the picture shown under a script error, the last one the script drew.
    std::vector<unsigned char> lastPicture;
    int lastPictureWidth = 0, lastPictureHeight = 0;
    bool isFailureShown = false;      // lastPicture holds the picture under the error
    bool isFailureAnnounced = false;  // the current script error was printed
    bool isScreenshotAsked = false;   // F12 in this frame

    void startScript();
    void releaseScript();
    void showLoadingScreen();
    bool isCubeTypeDialogOpen() const;
    void handleKeys();
    void handleMouse();
    void serveSavedGames();
    // The number of custom object types the script declares.
    int nbScriptObjectTypes() const;
    void drawStatistics(int32_t swapTime, int64_t loopEventTime, int64_t manageTime);
    // Saves an asked screenshot, at the end of the frame so that the failure screen is drawn.
    void finishFrame();
    // A frame while the script is stopped by an error (development mode only).
    void showScriptFailure();
};

// "screenshots/" + date and time + ".png", with "_2", "_3" ... when that name is taken.
std::string screenshotFileName(const std::tm& localTime, bool (*isTaken)(const std::string& path));

// The overlay's statistics text for one frame; the vertices sent by the region drawing add a last
// line when given (not negative).
std::string statisticsText(int64_t periodDuration, int32_t swapTime, int64_t loopEventTime, int64_t manageTime,
                           int64_t verticesSent = -1);
