/*
 * Binds the engine to Lua scripts. Each script function reads its arguments off the Lua stack,
 * checks them with SCRIPT_CHECK, acts on the engine's globals (world, player, camera, sprites,
 * sounds, global variables) and returns how many results it pushed. registerScriptFunctions
 * installs the table of names as Lua globals, then the game functions. Models and sprites reach
 * scripts as serial-number handles kept in two maps that forgetScriptHandles empties and
 * liveScriptModel reads back, while sounds travel as raw addresses checked against the sound
 * manager. Numbers from Lua pass through clamping conversions, so NaN and out-of-range doubles
 * never reach an int32 cast.
 */
#include "LuaFuncs.h"
#include "Animated3DModel.h"
#include "CustomObject.h"
#include "ErrorReport.h"
#include "Font.h"
#include "GLManager.h"
#include "Helpers.h"
#include "Image.h"
#include "KeyboardManager.h"
#include "LuaGameFuncs.h"
#include "Player.h"
#include "Scene2D.h"
#include "Scene3D.h"
#include "ScriptCheck.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "SoundManager.h"
#include "Sound_Abstract.h"
#include "Sprite.h"
#include "SpriteManager.h"
#include "World.h"
#include "platform/Platform.h"

#include <GL/gl.h>
#include <lua5.1/lua.h>

#include <cinttypes>
#include <cmath>  // std::nearbyint: halves to even under the default rounding mode
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Every check below also names the script function, its arguments and the script's line. The
// getters of the player, the camera and the current object check `lua_gettop(lua) == 0` instead
// of SCRIPT_CHECK_ARGC(0): their reports have always shown that condition text.
#undef ASSERT
// From here on every ASSERT is a script check; the #undef before it avoids a macro redefinition.
#define ASSERT SCRIPT_CHECK

int32_t roundedInteger(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(v));
}

// The same guards as roundedInteger, but the cast drops the fraction toward zero: -2.7 gives -2,
// 2.9 gives 2, 2147483647.5 gives INT32_MAX.
int32_t truncatedInteger(double v) {
    if (v != v) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

namespace {

// Scripts hold serial numbers, never addresses: the allocator hands a freed address to the next
// object of its size, so an address handle would outlive its unload and reach the next object.
// A serial is never given twice, and one that is not live (released, of the other kind, or not a
// handle at all) looks up as null, which the functions' checks report.
uintptr_t lastSerial = 0;
// Serial to object for handles still live; unload3DModel, unload2DSprite and forgetScriptHandles
// are the only places entries leave.
std::map<uintptr_t, Animated3DModel*> liveModels;
std::map<uintptr_t, Sprite*> liveSprites;

// lua_tonumber yields 0 for an argument that is not a number, so a wrong type becomes 0 here
// rather than an error.
float floatArgument(lua_State* lua, int index) { return static_cast<float>(lua_tonumber(lua, index)); }

// A pixel position on the screen, truncated. Positions this far out are off the screen either
// way; the limit keeps the drawing's corner arithmetic inside the 32-bit range.
int32_t screenArgument(lua_State* lua, int index) {
    // The clamp bounds both ways: 1e9 becomes 16777216, -3.9 becomes -3 after truncation.
    const int32_t limit = 1 << 24;
    const int32_t v = truncatedInteger(lua_tonumber(lua, index));
    return v < -limit ? -limit : v > limit ? limit : v;
}

std::string textArgument(lua_State* lua, int index, const char* function) {
    // lua_isstring also accepts numbers, which lua_tolstring then turns into text; nil, booleans
    // and tables end the program here rather than failing a script check.
    if (!lua_isstring(lua, index))
        FATAL_ERROR(std::string("Script function ") + function + ": argument " + std::to_string(index) +
                    " is not a text");
    // Reading the length keeps any zero bytes inside the text instead of stopping at the first.
    size_t length = 0;
    const char* text = lua_tolstring(lua, index, &length);
    return std::string(text, length);
}

// Anything that is not userdata reads as serial 0, which pushHandle never hands out.
uintptr_t serialArgument(lua_State* lua, int index) { return reinterpret_cast<uintptr_t>(lua_touserdata(lua, index)); }

template <typename T>
void pushHandle(lua_State* lua, std::map<uintptr_t, T*>& live, T* object) {
    // Pre-increment makes 1 the first serial and keeps 0 free; the light userdata carries the
    // serial number itself, not an address.
    live[++lastSerial] = object;
    lua_pushlightuserdata(lua, reinterpret_cast<void*>(lastSerial));
}

// The live object of a handle argument. Anything else fails the check `condition`, the text
// the reports have always shown for it.
template <typename T>
T* handleArgument(lua_State* lua, int index, const std::map<uintptr_t, T*>& live, const char* condition) {
    // A serial missing from the map (released, of the other kind, or 0) gives null and the check
    // below.
    const auto found = live.find(serialArgument(lua, index));
    T* const object = found == live.end() ? nullptr : found->second;
    if (!object) reportScriptCheck(lua, __FILE__, __LINE__, condition);
    return object;
}

Animated3DModel* modelArgument(lua_State* lua, int index) {
    return handleArgument(lua, index, liveModels, "modelp != 0");
}

Sprite* spriteArgument(lua_State* lua, int index) { return handleArgument(lua, index, liveSprites, "spritep != 0"); }

// Sound handles are the sound manager's addresses: null fails the check, any other address that
// is not one of its sounds ends the program naming the function.
Sound_Abstract* soundArgument(lua_State* lua, int index, const char* function) {
    // A linear search of the manager's sounds, so each play or query costs one pass over every
    // loaded sound.
    Sound_Abstract* soundp = static_cast<Sound_Abstract*>(lua_touserdata(lua, index));
    ASSERT(soundp != 0);
    for (const auto& entry : soundManager->sounds)
        if (entry.second == soundp) return soundp;
    FATAL_ERROR(std::string("Script function ") + function + ": the handle is not a sound");
}

World& world() {
    // Before a world exists this is an ordinary assertion with its own message, not a script
    // check.
    ASSERT_MSG(currentWorld != NULL, "Script functions: there is no world yet");
    return *currentWorld;
}

Player& player() { return *world().player; }

void pushFloat3(lua_State* lua, const Float3& v) {
    for (int axis = 0; axis < 3; ++axis) lua_pushnumber(lua, v[axis]);
}

// Models

int load3DModel(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // The model is allocated here and owned through liveModels until unload3DModel or
    // forgetScriptHandles deletes it.
    pushHandle(lua, liveModels, new Animated3DModel({textArgument(lua, 1, "load3DModel")}, 1.f));
    return 1;
}

int load3DModelAnimated(lua_State* lua) {
    // Argument 1 is the frame period, every later argument a frame file name, so at least one name
    // is required.
    int argc = lua_gettop(lua);
    ASSERT(argc >= 2);
    std::vector<std::string> frames;
    for (int i = 2; i <= argc; ++i) frames.push_back(textArgument(lua, i, "load3DModelAnimated"));
    Animated3DModel* model = new Animated3DModel(frames, 1.f);
    // Set after construction, overriding whatever period the constructor chose; 2.9 gives 2.
    model->framePeriod = truncatedInteger(lua_tonumber(lua, 1));
    pushHandle(lua, liveModels, model);
    return 1;
}

int draw3DModel(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    modelArgument(lua, 1)->draw();
    return 0;
}

int unload3DModel(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    Animated3DModel* model = modelArgument(lua, 1);
    // Erasing before the delete means a second unload of the same handle finds nothing and fails
    // the check instead of deleting twice.
    liveModels.erase(serialArgument(lua, 1));
    delete model;
    return 0;
}

// Sprites and text

int load2DSprite(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // The sprite belongs to spriteManager; the handle only records it so that forgetScriptHandles
    // can give it back.
    pushHandle(lua, liveSprites, spriteManager->addSprite(textArgument(lua, 1, "load2DSprite"), 1));
    return 1;
}

int draw2DSprite(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    Sprite* sprite = spriteArgument(lua, 1);
    sprite->position = Int2(screenArgument(lua, 2), screenArgument(lua, 3));
    // The position changed, so the sprite's geometry must be rebuilt before it is drawn.
    sprite->geometryDirty = true;
    sprite->draw();
    return 0;
}

int unload2DSprite(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    Sprite* sprite = spriteArgument(lua, 1);
    // As for models: the handle dies first, so a repeated unload fails the check rather than
    // removing the sprite twice.
    liveSprites.erase(serialArgument(lua, 1));
    spriteManager->removeSprite(sprite);
    return 0;
}

int drawText(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    const std::string text = textArgument(lua, 1, "drawText");
    font->drawText(-1, text.c_str(), Float2(1.f, 1.f), screenArgument(lua, 2), screenArgument(lua, 3));
    return 0;
}

int drawTextCenter(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    const std::string text = textArgument(lua, 1, "drawTextCenter");
    // Centring works on whole pixels: a scene 800 wide with text 100 wide starts the text at x
    // 350; the height used is the font picture's full height.
    const int w = font->getTextWidth(-1, text.c_str(), 1.f);
    const int h = font->image->getHeight();
    font->drawText(-1, text.c_str(), Float2(1.f, 1.f), (scene2D->sceneSize.x() - w) / 2,
                   (scene2D->sceneSize.y() - h) / 2);
    return 0;
}

// Utilities

int print(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    const int type = lua_type(lua, 1);
    // Handles print as their pointer value, which for models and sprites is the serial; numbers
    // print rounded, so 2.5 prints 2; anything else must be text or the program ends.
    if (type == LUA_TLIGHTUSERDATA || type == LUA_TUSERDATA)
        std::printf("lua print: %" PRIdPTR "\n", reinterpret_cast<intptr_t>(lua_touserdata(lua, 1)));
    else if (lua_isnumber(lua, 1))
        std::printf("lua print: %d\n", roundedInteger(lua_tonumber(lua, 1)));
    else
        std::printf("lua print: %s\n", textArgument(lua, 1, "print").c_str());
    return 0;
}

int assertFunction(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // Booleans are not numbers: assert(true) fails as well.
    const int32_t value = lua_isnumber(lua, 1) ? roundedInteger(lua_tonumber(lua, 1)) : 0;
    // The condition text is not the test made: scripts' reports have always shown this one, and
    // without the message naming the script function.
    if (value == 0)
        reportError(__FILE__, __TIME__, "lua_tointeger(lua, 1)", __LINE__,
                    "An assert condition into lua script was false.");
    return 0;
}

int isEditorMode(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    lua_pushnumber(lua, world().editorMode ? 1 : 0);
    return 1;
}

int getKey(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    const std::string chars = textArgument(lua, 1, "getKey");
    // Exactly one byte: a character that takes several bytes in UTF-8 fails the check.
    ASSERT(chars.size() == 1);
    // Case-sensitive, unlike the engine's own letter keys: to scripts "a" and "A" are different keys.
    lua_pushinteger(lua, keyboardManager->keys[static_cast<unsigned char>(chars[0])] ? 1 : 0);
    return 1;
}

int getDistanceToPlayer(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    lua_pushnumber(lua, distanceToPlayer);
    return 1;
}

int move3DPosition(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    glTranslatef(floatArgument(lua, 1), floatArgument(lua, 2), floatArgument(lua, 3));
    return 0;
}

// The one function without an argument check: scripts have always been free to pass anything.
int getPeriodDuration(lua_State* lua) {
    lua_pushinteger(lua, static_cast<lua_Integer>(periodDuration));
    return 1;
}

// Global variables

// A name ends at its first zero byte, as the saved-game reader reads it back: the whole text
// would be saved under one name and loaded under another.
std::string variableName(lua_State* lua, const char* function) {
    const std::string text = textArgument(lua, 1, function);
    // find gives npos when there is no zero byte, and substr(0, npos) keeps the whole text;
    // "ab\0c" becomes "ab".
    return text.substr(0, text.find('\0'));
}

int setGlobalVar(lua_State* lua) {
    SCRIPT_CHECK_ARGC(2);
    ASSERT(lua_isstring(lua, 1));
    ASSERT(lua_isnumber(lua, 2));
    // The value is truncated: 3.9 is stored as 3 and -3.9 as -3.
    globalVars[variableName(lua, "setGlobalVar")] = truncatedInteger(lua_tonumber(lua, 2));
    return 0;
}

int getGlobalVar(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    ASSERT(lua_isstring(lua, 1));
    const auto found = globalVars.find(variableName(lua, "getGlobalVar"));
    // A name never set reads as 0 and is not created by the lookup.
    lua_pushinteger(lua, found == globalVars.end() ? 0 : found->second);
    return 1;
}

int addToGlobalVar(lua_State* lua) {
    SCRIPT_CHECK_ARGC(2);
    ASSERT(lua_isstring(lua, 1));
    ASSERT(lua_isnumber(lua, 2));
    // The delta is truncated like setGlobalVar's value; a missing name starts at the delta as if
    // it held 0, and INT32_MAX plus 1 wraps to INT32_MIN.
    const int32_t delta = truncatedInteger(lua_tonumber(lua, 2));
    const std::string name = variableName(lua, "addToGlobalVar");
    const auto found = globalVars.find(name);
    // Two's-complement wrap-around, without signed overflow.
    const int32_t value =
        found == globalVars.end()
            ? delta
            : static_cast<int32_t>(static_cast<uint32_t>(found->second) + static_cast<uint32_t>(delta));
    globalVars[name] = value;
    lua_pushinteger(lua, value);
    return 1;
}

int getTime(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    lua_pushinteger(lua, getTimeMs());
    return 1;
}

int getWindowSize(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    lua_pushinteger(lua, scene2D->sceneSize.x());
    lua_pushinteger(lua, scene2D->sceneSize.y());
    return 2;
}

// Game control

int quitGame(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    // Only a flag: nothing stops during the script call itself.
    quitRequested = true;
    return 0;
}

int loadGame(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // Only the name is stored; nothing is loaded during this call.
    pendingLoadFile = textArgument(lua, 1, "loadGame");
    return 0;
}

int saveGame(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // Like loadGame, the name is kept for later and nothing is written now.
    pendingSaveFile = textArgument(lua, 1, "saveGame");
    return 0;
}

// Player and camera

int setPlayerPosition(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    player().model->position = Float3(floatArgument(lua, 1), floatArgument(lua, 2), floatArgument(lua, 3));
    return 0;
}

int getPlayerPosition(lua_State* lua) {
    ASSERT(lua_gettop(lua) == 0);
    pushFloat3(lua, player().model->position);
    return 3;
}

int setPlayerSpeed(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    Player& p = player();
    p.speedForward = floatArgument(lua, 1);
    p.speedVertical = floatArgument(lua, 2);
    p.speedSide = floatArgument(lua, 3);
    return 0;
}

int getPlayerSpeed(lua_State* lua) {
    ASSERT(lua_gettop(lua) == 0);
    const Player& p = player();
    // Pushed in the same order setPlayerSpeed takes them, so reading then writing the triple
    // round-trips.
    pushFloat3(lua, Float3(p.speedForward, p.speedVertical, p.speedSide));
    return 3;
}

int setCameraAngleAndDistance(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    scene3D->camera.setRotX(floatArgument(lua, 1));
    scene3D->camera.setRotY(floatArgument(lua, 2));
    player().cameraDistance = floatArgument(lua, 3);
    return 0;
}

int getCameraAngleAndDistance(lua_State* lua) {
    ASSERT(lua_gettop(lua) == 0);
    // The same order setCameraAngleAndDistance takes: the two rotations, then the distance.
    pushFloat3(lua, Float3(scene3D->camera.rotX(), scene3D->camera.rotY(), player().cameraDistance));
    return 3;
}

// Current custom object: before any object was managed the getters give zeros and the setters
// do nothing.

int getCurrentObjectPosition(lua_State* lua) {
    ASSERT(lua_gettop(lua) == 0);
    pushFloat3(lua, currentObject ? currentObject->position : Float3(0.f, 0.f, 0.f));
    return 3;
}

int setCurrentObjectPosition(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    if (!currentObject) return 0;
    currentObject->position = Float3(floatArgument(lua, 1), floatArgument(lua, 2), floatArgument(lua, 3));
    // Replaces the current GL matrix by the scene's saved modelview and moves it to the object's
    // new position.
    glLoadMatrixf(scene3D->modelview);
    glTranslatef(currentObject->position.x(), currentObject->position.y(), currentObject->position.z());
    return 0;
}

// Model animation

int setModelAnimationSpeed(lua_State* lua) {
    SCRIPT_CHECK_ARGC(2);
    Animated3DModel* model = modelArgument(lua, 1);
    // A speed of 0 (or NaN) gives the longest period the frame clock can hold.
    const float speed = floatArgument(lua, 2);
    // The period is 100000 over the speed, truncated: speed 3 gives 33333, speed 50 gives 2000,
    // and a speed of 1e-6 saturates at INT32_MAX; a negative speed gives a negative period.
    model->framePeriod = speed == 0.f || speed != speed ? INT32_MAX : truncatedInteger(100000.f / speed);
    return 0;
}

// One body for stop and start; only the flag differs.
int setAnimationPlaying(lua_State* lua, bool playing) {
    SCRIPT_CHECK_ARGC(1);
    Animated3DModel* model = modelArgument(lua, 1);
    model->isPlaying = playing;
    return 0;
}

int stopModelAnimation(lua_State* lua) { return setAnimationPlaying(lua, false); }
int startModelAnimation(lua_State* lua) { return setAnimationPlaying(lua, true); }

// Player movement type: every change stops the player.

int setMovement(lua_State* lua, int32_t type) {
    SCRIPT_CHECK_ARGC(0);
    Player& p = player();
    // Stored as the constant the wrapper passes; getPlayerMovementType reads it back as is.
    p.mvtType = type;
    p.speedForward = p.speedVertical = p.speedSide = 0.f;
    return 0;
}

int setPlayerMovementWalk(lua_State* lua) { return setMovement(lua, MVT_TYPE_WALK); }
int setPlayerMovementCar(lua_State* lua) { return setMovement(lua, MVT_TYPE_CAR); }
int setPlayerMovementFly(lua_State* lua) { return setMovement(lua, MVT_TYPE_FLY); }
int setPlayerMovementNone(lua_State* lua) { return setMovement(lua, MVT_TYPE_NONE); }

int getPlayerMovementType(lua_State* lua) {
    ASSERT(lua_gettop(lua) == 0);
    lua_pushinteger(lua, player().mvtType);
    return 1;
}

// Custom object variables

int setObjectLocalVariable(lua_State* lua, float CustomObject::*variable) {
    SCRIPT_CHECK_ARGC(1);
    // The member pointer picks which of the two float fields is written; with no current object
    // the argument is still counted but ignored.
    if (currentObject) currentObject->*variable = floatArgument(lua, 1);
    return 0;
}

int getObjectLocalVariable(lua_State* lua, float CustomObject::*variable) {
    ASSERT(lua_gettop(lua) == 0);
    lua_pushnumber(lua, currentObject ? currentObject->*variable : 0.f);
    return 1;
}

int setObjectLocalVariable1(lua_State* lua) { return setObjectLocalVariable(lua, &CustomObject::localVariable1); }
int setObjectLocalVariable2(lua_State* lua) { return setObjectLocalVariable(lua, &CustomObject::localVariable2); }
int getObjectLocalVariable1(lua_State* lua) { return getObjectLocalVariable(lua, &CustomObject::localVariable1); }
int getObjectLocalVariable2(lua_State* lua) { return getObjectLocalVariable(lua, &CustomObject::localVariable2); }

// Sound

int loadSound(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // Unlike models and sprites, the handle is the sound's address itself, so it stays valid as
    // long as the manager keeps the sound.
    lua_pushlightuserdata(lua, soundManager->getSound(textArgument(lua, 1, "loadSound")));
    return 1;
}

int playSound(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    soundArgument(lua, 1, "playSound")->play(false);
    return 0;
}

int isPlayingSound(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    lua_pushinteger(lua, soundArgument(lua, 1, "isPlayingSound")->isPlaying() ? 1 : 0);
    return 1;
}

// Colours and world drawing

int32_t roundedArgument(lua_State* lua, int index) {
    // A non-number, nil included, becomes 0 and so passes the colour range checks.
    return lua_isnumber(lua, index) ? roundedInteger(lua_tonumber(lua, index)) : 0;
}

int setColor(lua_State* lua) {
    SCRIPT_CHECK_ARGC(4);
    const int32_t r = roundedArgument(lua, 1), g = roundedArgument(lua, 2), b = roundedArgument(lua, 3),
                  a = roundedArgument(lua, 4);
    // Rounding decides the range: 255.4 gives 255 and passes, 255.5 gives 256 and fails, -0.4
    // gives 0 and passes.
    ASSERT(r < 256 && g < 256 && b < 256 && a < 256);
    ASSERT(r >= 0 && g >= 0 && b >= 0 && a >= 0);
    glColor4ub(static_cast<GLubyte>(r), static_cast<GLubyte>(g), static_cast<GLubyte>(b), static_cast<GLubyte>(a));
    return 0;
}

int setFogColor(lua_State* lua) {
    SCRIPT_CHECK_ARGC(3);
    const int32_t r = roundedArgument(lua, 1), g = roundedArgument(lua, 2), b = roundedArgument(lua, 3);
    ASSERT(r < 256 && g < 256 && b < 256);
    ASSERT(r >= 0 && g >= 0 && b >= 0);
    // The fog colour is always fully opaque; only three components are taken.
    fogColor = Color(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b), 255);
    return 0;
}

// Centred on the scene; the halves are truncated before they are subtracted.
void drawCentred(Sprite* sprite) {
    // Scene 801 wide and sprite 101 wide: 400 minus 50 puts the sprite at x 350.
    const Int2 size = sprite->getSize();
    sprite->position = Int2(static_cast<int>(scene2D->sceneSize.x() / 2.f) - static_cast<int>(size.x() / 2.f),
                            static_cast<int>(scene2D->sceneSize.y() / 2.f) - static_cast<int>(size.y() / 2.f));
    sprite->geometryDirty = true;
    sprite->draw();
}

int drawSpriteFullscreen(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    Sprite* sprite = spriteArgument(lua, 1);
    // The screen is cleared first, so what the sprite does not cover stays black.
    clearScreen(BLACK);
    drawCentred(sprite);
    // draw2DWorld clears this flag again.
    isFullScreenSpriteDrawn = true;
    return 0;
}

int drawSpriteFullscreenStretched(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    Sprite* sprite = spriteArgument(lua, 1);
    clearScreen(BLACK);
    // The fit changes the sprite's scale, which is reset to 1 right after the draw below.
    sprite->fitInto(scene2D->sceneSize);
    drawCentred(sprite);
    // The fit lasts this one draw: scripts have always found their sprite at scale 1 afterwards.
    sprite->scaleX = sprite->scaleY = 1.f;
    sprite->geometryDirty = true;
    isFullScreenSpriteDrawn = true;
    return 0;
}

int clearBackground(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    clearScreen(fogColor);
    return 0;
}

int draw2DWorld(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    // Elapsed microseconds, returned to the script, cover setting up the 2D scene as well as
    // drawing.
    const int64_t t0 = platform::monotonicMicroseconds();
    scene2D->begin2D();
    const int32_t n = ScriptHost::of(lua)->getNbObjects();
    world().draw2D(n);
    isFullScreenSpriteDrawn = false;
    lua_pushnumber(lua, static_cast<lua_Number>(platform::monotonicMicroseconds() - t0));
    return 1;
}

int draw3DWorld(lua_State* lua) {
    SCRIPT_CHECK_ARGC(0);
    const int64_t t0 = platform::monotonicMicroseconds();
    // The camera is placed before the world is drawn, so the draw uses this frame's view.
    world().placeWorldCamera();
    world().draw();
    lua_pushnumber(lua, static_cast<lua_Number>(platform::monotonicMicroseconds() - t0));
    return 1;
}

int setWaterEnable(lua_State* lua) {
    SCRIPT_CHECK_ARGC(1);
    // Any value that rounds to nonzero enables the water: 0.4 disables it, 0.6 enables it.
    waterEnable = roundedArgument(lua, 1) != 0;
    return 0;
}

struct ScriptFunction {
    const char* name;
    lua_CFunction function;
};

// In registration order: scripts and the editor's help know them by these names.
const ScriptFunction scriptFunctions[] = {
    {"load3DModel", load3DModel},
    {"load3DModelAnimated", load3DModelAnimated},
    {"draw3DModel", draw3DModel},
    {"unload3DModel", unload3DModel},
    {"load2DSprite", load2DSprite},
    {"draw2DSprite", draw2DSprite},
    {"unload2DSprite", unload2DSprite},
    {"drawText", drawText},
    {"drawTextCenter", drawTextCenter},
    {"print", print},
    {"assert", assertFunction},
    {"isEditorMode", isEditorMode},
    {"getKey", getKey},
    {"getDistanceToPlayer", getDistanceToPlayer},
    {"move3DPosition", move3DPosition},
    {"getPeriodDuration", getPeriodDuration},
    {"setGlobalVar", setGlobalVar},
    {"getGlobalVar", getGlobalVar},
    {"addToGlobalVar", addToGlobalVar},
    {"getTime", getTime},
    {"getWindowSize", getWindowSize},
    {"quitGame", quitGame},
    {"loadGame", loadGame},
    {"saveGame", saveGame},
    {"setPlayerPosition", setPlayerPosition},
    {"getPlayerPosition", getPlayerPosition},
    {"setPlayerSpeed", setPlayerSpeed},
    {"getPlayerSpeed", getPlayerSpeed},
    {"setCameraAngleAndDistance", setCameraAngleAndDistance},
    {"getCameraAngleAndDistance", getCameraAngleAndDistance},
    {"getCurrentObjectPosition", getCurrentObjectPosition},
    {"setCurrentObjectPosition", setCurrentObjectPosition},
    {"setModelAnimationSpeed", setModelAnimationSpeed},
    {"stopModelAnimation", stopModelAnimation},
    {"startModelAnimation", startModelAnimation},
    {"setPlayerMovementWalk", setPlayerMovementWalk},
    {"setPlayerMovementCar", setPlayerMovementCar},
    {"setPlayerMovementFly", setPlayerMovementFly},
    {"setPlayerMovementNone", setPlayerMovementNone},
    {"getPlayerMovementType", getPlayerMovementType},
    {"setObjectLocalVariable1", setObjectLocalVariable1},
    {"setObjectLocalVariable2", setObjectLocalVariable2},
    {"getObjectLocalVariable1", getObjectLocalVariable1},
    {"getObjectLocalVariable2", getObjectLocalVariable2},
    {"loadSound", loadSound},
    {"playSound", playSound},
    {"isPlayingSound", isPlayingSound},
    {"setColor", setColor},
    {"setFogColor", setFogColor},
    {"drawSpriteFullscreen", drawSpriteFullscreen},
    {"drawSpriteFullscreenStretched", drawSpriteFullscreenStretched},
    {"clearBackground", clearBackground},
    {"draw2DWorld", draw2DWorld},
    {"draw3DWorld", draw3DWorld},
    {"setWaterEnable", setWaterEnable},
};
// Fixes the table at 55 entries: adding or removing a function also means changing this count.
static_assert(sizeof(scriptFunctions) / sizeof(scriptFunctions[0]) == 55, "the script knows 55 functions");

}  // namespace

void registerScriptFunctions(lua_State* lua) {
    for (const ScriptFunction& f : scriptFunctions) {
        // A closure with no upvalues is a plain C function; setting it in the globals table makes
        // it callable by name.
        lua_pushcclosure(lua, f.function, 0);
        lua_setfield(lua, LUA_GLOBALSINDEX, f.name);
    }
    // Game functions come after, so one registered under the same name would replace the global
    // set above.
    registerGameFunctions(lua);
}

void forgetScriptHandles() {
    // Models are deleted outright; sprites go back to spriteManager, which owns them.
    for (const auto& model : liveModels) delete model.second;
    liveModels.clear();
    for (const auto& sprite : liveSprites) spriteManager->removeSprite(sprite.second);
    // lastSerial is not reset, so a handle a script still holds never matches an object made
    // later.
    liveSprites.clear();
}

Animated3DModel* liveScriptModel(void* handle) {
    // Null for anything not live, serial 0 included.
    const auto found = liveModels.find(reinterpret_cast<uintptr_t>(handle));
    return found == liveModels.end() ? nullptr : found->second;
}
