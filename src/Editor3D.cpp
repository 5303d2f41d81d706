#include "Editor3D.h"

Editor3D::Editor3D(Font* font, IndexedWorld* indexedWorld_)
    : cursor(0, 0, 0),
      aggregateStart(0, 0, 0),
      isAggregateStarted(false),
      cameraAngles(30.f, 180.f, 0.f),
      cameraQuadrant(0),
      currentObjectType(0),
      currentCubeType(0),
      dialogStep(0),
      isModifyingCubeType(false),
      dialogTextureRepeat{false, false, false},
      dialogIsCollidable(false),
      editText(Int2(0, 0), font),
      indexedWorld(indexedWorld_),
      cameraDistance(30.f) {}

bool Editor3D::handleEditorKey(int, int) { return false; }

void Editor3D::handleEditorMouse(const MouseEvent&) {}

void Editor3D::updateEditorCamera() {}

void Editor3D::drawEditorCursor(float) {}

void Editor3D::drawEditorOverlay(Font*, int) {}
