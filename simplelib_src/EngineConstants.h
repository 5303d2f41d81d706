#pragma once
// The engine's fixed numbers and file names, with their units, in one place.
#include "BasicVector.h"

#include <cstdint>

// Frame pacing
const int64_t MIN_FRAME_DURATION_US = 10000;    // a frame lasts at least 10 ms
const int64_t MAX_PERIOD_DURATION_US = 200000;  // a stall counts as at most 0.2 s of movement

// Window at start-up, in pixels
const int START_WINDOW_WIDTH = 800;
const int START_WINDOW_HEIGHT = 600;
const int START_SCENE2D_WIDTH = 640;  // before the window exists
const int START_SCENE2D_HEIGHT = 480;

// Key codes beyond the 256 characters
const int NB_KEY_CODES = 268;
const int KEY_F1 = 256;  // F1 ... F12 are 256 ... 267
const int KEY_F2 = 257;
const int KEY_F3 = 258;
const int KEY_F5 = 260;
const int KEY_F12 = 267;
const int KEY_RIGHT = 28;
const int KEY_LEFT = 29;
const int KEY_UP = 30;
const int KEY_DOWN = 31;
const int KEY_PAGE_UP = 33;
const int KEY_PAGE_DOWN = 34;
const int KEY_ESCAPE = 27;
const int KEY_ENTER = 13;
const int KEY_DELETE = 127;
// Ctrl + Z and Ctrl + Y arrive as these control codes, which no other command uses.
const int KEY_UNDO = 26;
const int KEY_REDO = 25;

// World units, +y up
const int CUBE_EDGE = 10;  // the editor's cube; cube-face pictures repeat once per edge
// The sun stands this far from the point it follows, both for the world's light and for the
// shadows computed for each region.
const Float3 SUN_OFFSET(-3000.f, 10000.f, -3000.f);
const float SUN_ABOVE_PLAYER = 20.f;     // in play the sun follows this point above the player
const float CAMERA_ABOVE_PLAYER = 10.f;  // the play camera looks at this point above the player

// Angles
const float DEGREES_TO_RADIANS = 0.017453292f;
const float HALF_PI = 1.5707964f;

// 3D scene
const int NB_LIGHTS = 8;

// Files
#define EXTENSIONS_FILE_NAME "extensions.txt"
#define WHITE_TEXTURE_FILE_NAME "whiteTexture.png"
#define LOGO_FILE_NAME "logo.png"
