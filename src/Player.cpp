#include "Player.h"
#include "Animated3DModel.h"
#include "ErrorReport.h"
#include "GLManager.h"
#include "SoundManager.h"

#include <GL/freeglut.h>

#include <string>
#include <vector>

Player::Player(SoundManager* soundManager_)
    : isOnGround(false),
      cameraDistance(30.f),
      model(nullptr),
      speedForward(0.f),
      speedVertical(0.f),
      speedSide(0.f),
      mvtType(MVT_TYPE_WALK),
      soundManager(soundManager_),
      soundWalk(nullptr),
      soundJump(nullptr) {
    const std::vector<std::string> frames = {"obj_player/player_frame1.obj", "obj_player/player_frame2.obj",
                                             "obj_player/player_frame3.obj", "obj_player/player_frame4.obj",
                                             "obj_player/player_frame5.obj"};
    model = new Animated3DModel(frames, 0.3f);
    soundWalk = soundManager->getSound("sound/walk.wav");
    ASSERT(soundWalk != NULL);
    soundJump = soundManager->getSound("sound/jump.wav");
    ASSERT(soundJump != NULL);
    glutWarpPointer(static_cast<int>(screenSize.x() * 0.5f), static_cast<int>(screenSize.y() * 0.5f));
}

Player::~Player() { delete model; }

void Player::movePlayer(World&) {}

// Seen from closer than this the figure would fill the view.
void Player::drawPlayer() {
    if (cameraDistance > 1.f) model->draw();
}

void Player::handlePlayerMouse(const MouseEvent&) {}

void Player::savePlayerState(FILE*) {}

void Player::loadPlayerState(FILE*) {}
