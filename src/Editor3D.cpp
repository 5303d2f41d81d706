#include "Editor3D.h"
#include "CubeType.h"
#include "Editor3DWorldGeneration.h"
#include "EditorMessage.h"
#include "EditorTextLayout.h"
#include "ErrorReport.h"
#include "Font.h"
#include "GLManager.h"
#include "GLState.h"
#include "Helpers.h"
#include "Image.h"
#include "ImageLoader.h"
#include "IndexedWorld.h"
#include "KeyboardManager.h"
#include "Scene2D.h"
#include "Region.h"
#include "Scene3D.h"
#include "ScriptHost.h"
#include "ScriptState.h"
#include "Sprite.h"
#include "WorldIndexator.h"
#include "platform/Platform.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The editor's help text is fixed: it stays as written where the commands differ (L reloads only
// the world file, A leaves the editor and E does nothing, the height map covers 15 x 15 half
// regions).
const char* const HELP_TEXT =
    "Save and load:\n"
    "   l: load data world file (world.dat) and script (world.lua)\n"
    "   s: save data world file\n"
    "   w: add world2.dat to the current world\n"
    "Script objects:\n"
    "   x: add object\n"
    "   t + page up/down: select next / previous object type\n"
    "Cube aggregates:\n"
    "   spacebar: begin or end a cube aggregate\n"
    "   Note that you cannot build planes, lines, or points (i.e. it must have a volume > 0).\n"
    "   F3 + page up/down: select next / previous cube aggregate type\n"
    "   F3 + q: add a new cube aggregate type\n"
    "   F3 + m: modify current cube aggregate type\n"
    "   F3 + r: remove last cube aggregate type\n"
    "   g: generate random cube aggregates  -  F2 + g: generate world of 10x10 regions (very big) using "
    "'world_heightmap.png'\n"
    "   Shift + [1-4] + g: generate custom random cube aggregates\n"
    "Other:\n"
    "   del: delete a cube or an object below cursor  -  F2 + del: clear all cubes in all regions\n"
    "   d: delete the nearest cube or object  -  F2 + d: clear all cubes in the current region\n"
    "   direction keys, page up, page down: move cursor  -  F2 + direction keys: move faster\n"
    "   mouse + left button: move camera\n"
    "   e: quit editor mode\n"
    "   v + direction key: swap all cubes and objects of the current region with another adjacent region\n"
    "   r: remove unused regions\n"
    "   i: move cursor to (0,0,0)\n"
    "   h: compute shadows for current region  -  F2 + h: compute shadows for all regions";

const char* const DIALOG_LABELS[10] = {"Top texture: ",
                                       "Bottom texture: ",
                                       "Front texture: ",
                                       "Back texture: ",
                                       "Left texture: ",
                                       "Right texture: ",
                                       "Repeat texture on x axis: ",
                                       "Repeat texture on y axis: ",
                                       "Repeat texture on z axis: ",
                                       "Is collidable: "};

const char* const UNDO_HELP_LINE = "   ctrl + z: undo  -  ctrl + y: redo";

bool isHeld(int code) { return keyboardManager->keys[code]; }
bool isLetterHeld(char letter) { return keyboardManager->isKeyPressed(letter); }

// The centre of the cube whose lowest corner is a grid point lies this far from it on each axis.
const float HALF_CUBE = CUBE_EDGE * 0.5f;

Float3 worldPoint(const Int3& cubes) {
    return Float3(static_cast<float>(cubes.x() * CUBE_EDGE), static_cast<float>(cubes.y() * CUBE_EDGE),
                  static_cast<float>(cubes.z() * CUBE_EDGE));
}

void setColor(const Color& c) { glColor4ub(c.r, c.g, c.b, c.a); }

// A translucent dark panel behind overlay text, so that white text reads over the sky or a
// white background; the colour and the texturing are left as they were.
void drawPanel(int left, int top, int right, int bottom, unsigned char alpha = 150) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4ub(0, 0, 0, alpha);
    scene2D->drawRect(Int2(left - 4, top - 2), Int2(right + 4, bottom + 2));
    glPopAttrib();
}

void drawPanelBehind(Font* font, const std::string& text, int x, int y) {
    drawPanel(x, y, x + font->getTextWidth(-1, text.c_str(), 1.f), y + font->image->getHeight());
}

TextWidth widthOf(Font* font) {
    return [font](const std::string& text, float scale) { return font->getTextWidth(-1, text.c_str(), scale); };
}

// Wrapped inside the window on a panel, the last line where the text alone would stand.
void drawWrapped(Font* font, const std::string& text, int lastLineY) {
    const std::vector<std::string> lines = wrapText(text, scene2D->sceneSize.x() - 20, 1.f, widthOf(font));
    const int h = font->image->getHeight();
    const int top = lastLineY - static_cast<int>(lines.size() - 1) * h;
    int width = 0;
    for (const std::string& line : lines) width = std::max(width, font->getTextWidth(-1, line.c_str(), 1.f));
    drawPanel(10, top, 10 + width, lastLineY + h);
    int y = top;
    for (const std::string& line : lines) {
        font->drawText(-1, line.c_str(), Float2(1.f, 1.f), 10, y);
        y += h;
    }
}

}  // namespace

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
      cameraDistance(30.f) {
    EditorAutosave::reportUnsavedWork();
}

int Editor3D::regionSizeInCubes() const {
    const int cubes = static_cast<int>(worldIndexator->regionSize / static_cast<double>(CUBE_EDGE));
    // Deliberately through a float and back, as the editor has always counted the cubes of a
    // region; F2 + arrow moves by this count.
    return static_cast<int>(static_cast<float>(cubes));
}

static Int3 componentMin(const Int3& a, const Int3& b) {
    return Int3(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()));
}

static Int3 componentMax(const Int3& a, const Int3& b) {
    return Int3(std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()));
}

static bool differOnEveryAxis(const Int3& a, const Int3& b) {
    return a.x() != b.x() && a.y() != b.y() && a.z() != b.z();
}

bool Editor3D::addCubeAggregate(const Int3& p, const Int3& q, int type) {
    if (pendingAggregates) {
        pendingAggregates->push_back(PendingAggregate{p, q, type});
        return true;
    }
    const Int3 lo = componentMin(p, q), hi = componentMax(p, q);
    const int R = regionSizeInCubes();
    Int3 rlo, rhi;
    for (int axis = 0; axis < 3; ++axis) {
        rlo[axis] = static_cast<int>(std::floor(static_cast<float>(lo[axis]) / static_cast<float>(R)));
        rhi[axis] = static_cast<int>(std::floor(static_cast<float>(hi[axis]) / static_cast<float>(R)));
    }
    if (rlo == rhi) return addCubeBox(lo, hi, type);
    bool ok = true;
    for (int rx = rlo.x(); rx <= rhi.x(); ++rx)
        for (int ry = rlo.y(); ry <= rhi.y(); ++ry)
            for (int rz = rlo.z(); rz <= rhi.z(); ++rz) {
                const Int3 r(rx, ry, rz);
                Int3 a, b;
                for (int axis = 0; axis < 3; ++axis) {
                    a[axis] = r[axis] == rlo[axis] ? lo[axis] : r[axis] * R;
                    b[axis] = r[axis] == rhi[axis] ? hi[axis] : (r[axis] + 1) * R;
                }
                if (differOnEveryAxis(a, b) && ok) ok = addCubeBox(b, a, type);
            }
    return ok;
}

bool Editor3D::addCubeBox(const Int3& p, const Int3& q, int type) {
    const Int3 positionMin = componentMin(p, q), positionMax = componentMax(p, q);
    ASSERT(positionMin.x() != positionMax.x() && positionMin.y() != positionMax.y() &&
           positionMin.z() != positionMax.z());
    const Int3 extent = (positionMax - positionMin) * CUBE_EDGE;
    const Float3 size(static_cast<float>(extent.x()), static_cast<float>(extent.y()), static_cast<float>(extent.z()));
    const Float3 corner = worldPoint(positionMin);
    if (history.isRecording())
        history.touchRegion(worldIndexator->regionIndexOf(corner + size * 0.5f) + worldIndexator->minIndex);
    return indexedWorld->addCubeZone(corner + size * 0.5f, size, type);
}

// While a dialog is open every key answers it; Escape closes it without effect.
void Editor3D::handleDialogKey(int key) {
    if (key == KEY_ESCAPE) {
        dialogStep = 0;
        return;
    }
    const int c = lowerCase(key);
    if (dialogStep <= 6) {
        if (key != KEY_ENTER) {
            editText.handleKey(key);
            return;
        }
        dialogTextureNames[dialogStep - 1] = editText.text;  // the field keeps it for the next step
    } else if (dialogStep <= 9) {
        if (c != 'y' && c != 'n') return;
        dialogTextureRepeat[dialogStep - 7] = c == 'y';
    } else if (c == 'y' || c == 'n') {
        // At the last step any other key finishes too, keeping the previous dialog's answer.
        dialogIsCollidable = c == 'y';
    }
    if (++dialogStep < 11) return;
    dialogStep = 0;
    if (isModifyingCubeType) {
        if (!dialogPicturesReadable("Could not modify cube aggregate type")) return;
        indexedWorld->getCubeType(currentCubeType)->modify(dialogTextureNames, dialogTextureRepeat, dialogIsCollidable);
        return;
    }
    if (!dialogPicturesReadable("Could not create new cube aggregate type")) return;
    indexedWorld->addCubeType(dialogTextureNames, dialogTextureRepeat, dialogIsCollidable);
    currentCubeType = indexedWorld->getNbCubeType() - 1;
}

// A type's faces are loaded from both folders when it is first drawn, and a picture that cannot
// be loaded there ends the program: a type is taken only when every one of them reads. A name
// missing from the first folder is reported bare, as it always was; the others with their folder.
bool Editor3D::dialogPicturesReadable(const char* refusal) const {
    for (const std::string& name : dialogTextureNames)
        if (!fileExists(CUBE_TEXTURES_FOLDER + name)) {
            editorMessage(std::string(refusal) + ", missing file : " + name);
            return false;
        }
    for (const std::string& name : dialogTextureNames)
        if (!fileExists(CUBE_SHADOWED_TEXTURES_FOLDER + name)) {
            editorMessage(std::string(refusal) + ", missing file : " + CUBE_SHADOWED_TEXTURES_FOLDER + name);
            return false;
        }
    std::vector<std::string> paths;
    for (const std::string& name : dialogTextureNames) paths.push_back(CUBE_TEXTURES_FOLDER + name);
    for (const std::string& name : dialogTextureNames) paths.push_back(CUBE_SHADOWED_TEXTURES_FOLDER + name);
    paths.push_back(CUBE_SHADOW_TEXTURE);  // every type holds it
    for (const std::string& path : paths) {
        int width = 0, height = 0;
        bool isAlpha = false;
        std::string why;
        unsigned char* pixels = tryLoadImage(path, width, height, isAlpha, false, why);
        if (!pixels) {
            editorMessage(std::string(refusal) + ", unreadable file : " + path + " (" + why + ")");
            return false;
        }
        delete[] pixels;
    }
    return true;
}

// The region table grows to the box of its regions and the new ones; past its limit that would
// end the program, so the command that needs it is refused with nothing changed.
bool Editor3D::tableCanHold(const Int3& lo, const Int3& hi) const {
    int64_t count = 1;
    std::string sizes;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t first = std::min<int64_t>(0, std::min(lo[axis], hi[axis]));
        const int64_t last = std::max<int64_t>(worldIndexator->tableRegionSize[axis] - 1, std::max(lo[axis], hi[axis]));
        count *= last - first + 1;
        sizes += (axis ? " x " : "") + std::to_string(last - first + 1);
    }
    if (count <= MAX_TABLE_REGIONS) return true;
    editorMessage("Refused: the region table would need " + sizes + " regions, beyond its limit of " +
                  std::to_string(static_cast<long long>(MAX_TABLE_REGIONS)));
    return false;
}

// The regions of the cubes between two cursor points, by the centres of the corner cubes.
bool Editor3D::tableCanHoldCubes(const Int3& p, const Int3& q) const {
    const Float3 half(HALF_CUBE, HALF_CUBE, HALF_CUBE);
    return tableCanHold(worldIndexator->regionIndexOf(worldPoint(componentMin(p, q)) + half),
                        worldIndexator->regionIndexOf(worldPoint(componentMax(p, q)) - half));
}

// An object of a type the script cannot load ends the program at its first update.
bool Editor3D::scriptKnowsObjectType(int type) const {
    if (!currentScript) return true;  // without a script objects are inert
    for (const char* base : {"lua_load", "lua_manage", "lua_draw", "lua_unload"}) {
        const std::string name = std::string(base) + "_" + std::to_string(type);
        if (!currentScript->hasFunction(name.c_str())) {
            editorMessage("Refused: objects of type " + std::to_string(type) + " need the script function " + name);
            return false;
        }
    }
    return true;
}

void Editor3D::openDialog(bool modify) {
    isModifyingCubeType = modify;
    editText.text.clear();
    editText.cursorPos = 0;
    dialogStep = 1;
}

bool Editor3D::handleEditorKey(int key, int nbObjectTypes) {
    if (dialogStep < 1 && (key == KEY_UNDO || key == KEY_REDO)) {
        undoOrRedo(key == KEY_REDO);
        return false;
    }
    const bool isRecorded = beginHistoryStep(key);
    const bool result = applyEditorKey(key, nbObjectTypes);
    if (isRecorded && history.end(currentCubeType)) autosave.noteChange();
    return result;
}

// Starts a history step for the commands that change the world, with what each may change.
bool Editor3D::beginHistoryStep(int key) {
    if (dialogStep >= 1) {
        history.begin(isModifyingCubeType ? "F3 + M" : "F3 + Q", currentCubeType);
        history.touchCubeTypes();
        return true;
    }
    const int c = lowerCase(key);
    const bool f2 = isHeld(KEY_F2), f3 = isHeld(KEY_F3);
    const Int3 here = worldIndexator->regionIndexOf(worldPoint(cursor)) + worldIndexator->minIndex;
    switch (c) {
        case ' ':  // the pieces are touched as they are added
            if (!isAggregateStarted) return false;
            history.begin("space", currentCubeType);
            return true;
        case 'g': history.begin(f2 ? "F2 + G" : "G", currentCubeType); return true;
        case 'd':
        case 'h':
        case 'x':
        case KEY_DELETE: {
            const bool isAll = f2 && (c == 'h' || c == KEY_DELETE);
            const std::string name = c == KEY_DELETE ? "Delete" : std::string(1, static_cast<char>(c - 'a' + 'A'));
            history.begin(f2 && c != 'x' ? "F2 + " + name : name, currentCubeType);
            if (isAll)
                history.touchAllRegions();
            else
                history.touchRegion(here);
            return true;
        }
        case 'r':
            history.begin(f3 ? "F3 + R" : "R", currentCubeType);
            history.touchCubeTypes();
            return true;
        case 'w':
            history.begin("W", currentCubeType);
            history.touchAllRegions();
            return true;
        default: break;
    }
    const bool isPage = c == KEY_PAGE_UP || c == KEY_PAGE_DOWN;
    const Int3 d = keyDirection(c);
    if (!isLetterHeld('v') || d == Int3(0, 0, 0) || (isPage && (isLetterHeld('t') || f3))) return false;
    history.begin("V + arrow", currentCubeType);
    history.touchRegion(here);
    history.touchRegion(here + d);
    return true;
}

void Editor3D::undoOrRedo(bool redo) {
    if (!(redo ? history.redo(currentCubeType) : history.undo(currentCubeType))) return;
    const int nbTypes = indexedWorld->getNbCubeType();
    if (nbTypes >= 1) currentCubeType = std::max(0, std::min(currentCubeType, nbTypes - 1));
    autosave.noteChange();
}

bool Editor3D::applyEditorKey(int key, int nbObjectTypes) {
    if (dialogStep >= 1) {
        handleDialogKey(key);
        return false;
    }
    const int c = lowerCase(key);
    const bool f2 = isHeld(KEY_F2), f3 = isHeld(KEY_F3);
    const int nbTypes = indexedWorld->getNbCubeType();
    std::string why;
    switch (c) {
        case ' ':
            if (nbTypes < 1) return false;
            if (isAggregateStarted) {
                if (!differOnEveryAxis(aggregateStart, cursor))
                    editorMessage("Nothing built: the two corners must differ on every axis");
                else if (tableCanHoldCubes(aggregateStart, cursor))
                    addCubeAggregate(aggregateStart, cursor, currentCubeType);
                isAggregateStarted = false;
            } else {
                aggregateStart = cursor;
                isAggregateStarted = true;
            }
            return false;
        case 'd':
            if (f2)
                worldIndexator->clearRegionAt(worldPoint(cursor));
            else
                worldIndexator->removeNearest(worldPoint(cursor));
            return false;
        case 'g': generate(f2); return false;
        case 'h': computeShadows(f2); return false;
        case 'l':
            if (indexedWorld->loadWorld(&why)) {
                currentCubeType = 0;
                history.clear();  // its steps belong to the world that was replaced
                autosave.noteSaved();
            } else
                editorMessage("Could not load the world, which stays as it was: " + why);
            return false;
        case 'r':
            // Deliberate, with or without F3: the current type becomes the one before the last (0 when
            // one is left, -2 with none), as the editor has always done.
            currentCubeType = nbTypes - 1;
            if (currentCubeType != 0) currentCubeType = nbTypes - 2;
            if (f3) {
                if (nbTypes >= 1) indexedWorld->removeLastCubeType();
            } else {
                worldIndexator->removeUnusedRegions();
            }
            return false;
        case 's':
            if (!indexedWorld->saveWorld(worldFileName, &why))
                editorMessage("Could not save the world, the file and the world stay as they were: " + why);
            else if (why.empty())
                autosave.noteSaved();
            else
                editorMessage(why);  // saved, but not safe from a crash: the autosave keeps its copy
            return false;
        case 'w':
            if (!indexedWorld->importWorldFile(&why)) {
                editorMessage("Could not add the second world, the world stays as it was: " + why);
                return false;
            }
            currentCubeType = 0;
            return true;
        case 'x': addObjectAtCursor(nbObjectTypes); return false;
        case KEY_DELETE:
            if (f2)
                indexedWorld->resetRegions();
            else
                deleteAtCursor();
            return false;
        case 'm':
            if (f3) {
                if (nbTypes >= 1) openDialog(true);
                return false;
            }
            break;
        case 'q':
            if (f3) {
                openDialog(false);
                return false;
            }
            break;
        case 'i': cursor = Int3(0, 0, 0); break;
        default: break;
    }
    handleCursorKey(c, nbObjectTypes);
    return false;
}

// Page keys choose the object or cube type while T or F3 is held; with V held the direction
// swaps two regions; otherwise the cursor moves (a region at a time with F2).
void Editor3D::handleCursorKey(int c, int nbObjectTypes) {
    if (c == KEY_PAGE_UP || c == KEY_PAGE_DOWN) {
        const bool up = c == KEY_PAGE_UP;
        if (isLetterHeld('t')) {
            if (up && currentObjectType < nbObjectTypes - 1) ++currentObjectType;
            if (!up && currentObjectType > 0) --currentObjectType;
            return;
        }
        if (isHeld(KEY_F3)) {
            if (up && currentCubeType < indexedWorld->getNbCubeType() - 1) ++currentCubeType;
            if (!up && currentCubeType > 0) --currentCubeType;
            return;
        }
    }
    Int3 d = keyDirection(c);
    if (isLetterHeld('v')) {
        const Int3 region = worldIndexator->regionIndexOf(worldPoint(cursor));
        if (d != Int3(0, 0, 0) && tableCanHold(region, region + d))
            indexedWorld->swapRegionContents(worldPoint(cursor), d);
        return;
    }
    if (isHeld(KEY_F2)) d = d * static_cast<float>(regionSizeInCubes());
    cursor += d;
}

static std::string cubesText(const Int3& p) {
    return "(" + std::to_string(p.x()) + ", " + std::to_string(p.y()) + ", " + std::to_string(p.z()) + ")";
}

// An object of a type the script cannot load would end the program at its first update, with
// every unsaved edit.
void Editor3D::addObjectAtCursor(int nbObjectTypes) {
    if (nbObjectTypes <= 0) {
        editorMessage("Cannot add an object: the script has no object types (lua_getNbObjects returns " +
                      std::to_string(nbObjectTypes) + ")");
        return;
    }
    const Int3 region = worldIndexator->regionIndexOf(worldPoint(cursor));
    if (!tableCanHold(region, region) || !scriptKnowsObjectType(currentObjectType)) return;
    indexedWorld->addCustomObject(worldPoint(cursor), currentObjectType);
}

// The zone centred on the cursor point, or the object on it; failing both, the zone holding the
// cube whose lowest corner is the cursor, since only zones of even sizes have their centre on
// the grid.
void Editor3D::deleteAtCursor() {
    const Float3 p = worldPoint(cursor);
    Region* region = worldIndexator->regionAt(p);
    std::string removed;
    if (region) {
        for (const CubeZone& zone : region->zones)
            if (zone.center == p && removed.empty()) removed = zoneText(zone);
        for (const CustomObject& object : region->objects)
            if (object.position == p && removed.empty())
                removed = "an object of type " + std::to_string(object.id) + " at " + cubesText(cursor);
    }
    if (!worldIndexator->removeAtPoint(p)) {
        removed.clear();
        const Float3 cell = p + Float3(HALF_CUBE, HALF_CUBE, HALF_CUBE);
        region = worldIndexator->regionAt(cell);
        for (size_t k = 0; region && k < region->zones.size(); ++k) {
            const CubeZone& zone = region->zones[k];
            const Float3 d = cell - zone.center;
            if (std::fabs(d.x()) < zone.size.x() * 0.5f && std::fabs(d.y()) < zone.size.y() * 0.5f &&
                std::fabs(d.z()) < zone.size.z() * 0.5f) {
                removed = zoneText(zone);
                region->zones.erase(region->zones.begin() + static_cast<long>(k));
                region->discardBatch();
                break;
            }
        }
    }
    editorMessage(removed.empty() ? "Nothing to delete at " + cubesText(cursor) : "Deleted " + removed);
}

std::string Editor3D::zoneText(const CubeZone& zone) {
    // Zone bounds lie on the grid: the nearest cube count is exact.
    const auto cubes = [](float units) { return static_cast<int>(std::floor(units / CUBE_EDGE + 0.5f)); };
    const Float3 low = zone.center - zone.size * 0.5f;
    return "a box of " + std::to_string(cubes(zone.size.x())) + " x " + std::to_string(cubes(zone.size.y())) + " x " +
           std::to_string(cubes(zone.size.z())) + " cubes (cube type " + std::to_string(zone.id + 1) + ") from " +
           cubesText(Int3(cubes(low.x()), cubes(low.y()), cubes(low.z())));
}

// Generation needs the current type and the next one; refused when either does not exist, so
// that no zone of a missing type is made.
void Editor3D::generate(bool fromHeightmap) {
    const int body = currentCubeType, top = currentCubeType + 1;
    if (body < 0 || top >= indexedWorld->getNbCubeType()) {
        editorMessage("Cannot generate: it needs cube types " + std::to_string(body) + " and " + std::to_string(top) +
                      ", and there are " + std::to_string(indexedWorld->getNbCubeType()));
        return;
    }
    // The terrain is drawn first and built only when the table can hold all of it, so that a
    // refused generation adds nothing; the random draws are made once either way.
    std::vector<PendingAggregate> pending;
    pendingAggregates = &pending;
    generateTerrain(fromHeightmap, body, top);
    pendingAggregates = nullptr;
    if (pending.empty()) return;
    Int3 lo = pending[0].corner1, hi = lo;
    for (const PendingAggregate& a : pending) {
        lo = componentMin(lo, componentMin(a.corner1, a.corner2));
        hi = componentMax(hi, componentMax(a.corner1, a.corner2));
    }
    if (!tableCanHoldCubes(lo, hi)) return;
    for (const PendingAggregate& a : pending) addCubeAggregate(a.corner1, a.corner2, a.type);
}

// The shadow computation needs the cursor's region in the table.
namespace {

const int64_t PROGRESS_PERIOD_US = 100000;

// A bar with the percentage done in the middle of the window, shown at once; the GL state is left
// as it was, since the shadow computation sets the one the next frame relies on.
void showShadowProgress(Font* font, int64_t done, int64_t total) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();

    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene2D->begin2D();
    const Int2 S = scene2D->sceneSize;
    const float left = S.x() * 0.25f, right = S.x() * 0.75f, top = S.y() * 0.5f, bottom = top + 20.f;
    const float filled =
        left + (right - left) * static_cast<float>(done) / static_cast<float>(std::max<int64_t>(total, 1));
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.3f, 0.3f, 0.3f, 1.f);
    glRectf(left - 2.f, top - 2.f, right + 2.f, bottom + 2.f);
    glColor4f(0.2f, 0.7f, 0.3f, 1.f);
    glRectf(left, top, filled, bottom);
    glColor4f(1.f, 1.f, 1.f, 1.f);
    const std::string text =
        "Calculating shadows ... " + std::to_string(done * 100 / std::max<int64_t>(total, 1)) + "%";
    if (font) font->drawText(-1, text.c_str(), Float2(1.f, 1.f), static_cast<int>(left), static_cast<int>(top) - 40);
    showFrameNow();

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

}  // namespace

void Editor3D::computeShadows(bool allRegions) {
    if (!allRegions && !worldIndexator->regionAt(worldPoint(cursor))) {
        editorMessage("No region at the cursor: no shadows to compute");
        return;
    }
    // The computation holds the frame loop: the window shows its progress instead of freezing.
    int64_t lastShown = platform::monotonicMicroseconds();
    Font* font = editText.font;
    worldIndexator->shadowProgress = [&lastShown, font](int64_t done, int64_t total) {
        const int64_t now = platform::monotonicMicroseconds();
        if (now - lastShown < PROGRESS_PERIOD_US) return;
        lastShown = now;
        showShadowProgress(font, done, total);
    };
    if (allRegions)
        worldIndexator->computeShadowsForAllRegions();
    else
        worldIndexator->computeShadowsForRegion(worldPoint(cursor));
    worldIndexator->shadowProgress = nullptr;
}

void Editor3D::handleEditorMouse(const MouseEvent& event) {
    if (event.state == MOUSE_PRESSED && event.button == 3) {
        if (cameraDistance > 0.f) cameraDistance -= 15.f;
    } else if (event.state == MOUSE_PRESSED && event.button == 4) {
        if (cameraDistance < 300.f) cameraDistance += 15.f;
    } else if (event.state == MOUSE_DRAGGED || event.state == MOUSE_MOVED) {
        scene3D->dragCamera(event, mouseButtons[0]);
    }
}

void Editor3D::updateEditorCamera() {
    if (mouseButtons[0]) {
        const float quotient = (45.f - (scene3D->camera.rotY() + 180.f)) / 90.f;
        const int q = static_cast<int>(std::floor(quotient));
        cameraQuadrant = ((q % 4) + 4) % 4;
        cameraAngles.y() = static_cast<float>(cameraQuadrant * 90 + 180);
    } else {
        scene3D->turnCameraToward(0.f - cameraAngles.x(), 0.f - cameraAngles.y(), 0.f - cameraAngles.z());
    }
    scene3D->placeCamera(worldPoint(cursor), cameraDistance);
}

void Editor3D::drawEditorCursor(float edge) {
    applyWireframeState();
    glPushMatrix();
    const Color saved = getCurrentColor();
    setColor(RED);
    const float once[3] = {1.f, 1.f, 1.f};
    const Float3 box(edge, edge, edge);
    glLoadMatrixf(scene3D->modelview);
    const Float3 at = worldPoint(cursor);
    glTranslatef(at.x(), at.y(), at.z());
    scene3D->drawBox(box, once, nullptr, false);
    if (isAggregateStarted) {
        const Float3 start = worldPoint(aggregateStart);
        glLoadMatrixf(scene3D->modelview);
        glTranslatef(start.x(), start.y(), start.z());
        scene3D->drawBox(box, once, nullptr, false);
        const Float3 middle = (at + start) * 0.5f;
        const Float3 extent = worldPoint(aggregateStart - cursor);
        glLoadMatrixf(scene3D->modelview);
        glTranslatef(middle.x(), middle.y(), middle.z());
        scene3D->drawBox(extent, once, nullptr, false);
    }
    setColor(saved);
    glPopMatrix();
    applyCubeFaceState();
}

void Editor3D::drawEditorOverlay(Font* font, int nbObjectTypes) {
    const Color saved = getCurrentColor();
    setColor(WHITE);
    const Int2 S = scene2D->sceneSize;
    const int h = font->image->getHeight();
    const Float2 one(1.f, 1.f);
    if (dialogStep >= 1) {
        auto answerOf = [this](int i) -> std::string {
            return i <= 6   ? dialogTextureNames[i - 1]
                   : i <= 9 ? (dialogTextureRepeat[i - 7] ? "yes" : "no")
                            : (dialogIsCollidable ? "yes" : "no");
        };
        // The report's condition reads "false", as it always has.
        if (dialogStep > 10) ASSERT(false);
        int width = font->getTextWidth(-1, DIALOG_LABELS[dialogStep - 1], 1.f);
        if (dialogStep <= 6) width += font->getTextWidth(-1, editText.text.c_str(), 1.f) + 10;
        for (int i = 1; i < dialogStep; ++i) {
            const std::string answer = answerOf(i);
            width = std::max(
                width, font->getTextWidth(-1, DIALOG_LABELS[i - 1], 1.f) + font->getTextWidth(-1, answer.c_str(), 1.f));
        }
        drawPanel(10, h, 10 + width, h * (dialogStep + 1));
        int y = 0;
        for (int i = 1; i < dialogStep; ++i) {
            y += h;
            const Int2 end = font->drawText(-1, DIALOG_LABELS[i - 1], one, 10, y);
            const std::string answer = answerOf(i);
            font->drawText(-1, answer.c_str(), one, end.x(), end.y());
        }
        y += h;
        const Int2 end = font->drawText(-1, DIALOG_LABELS[dialogStep - 1], one, 10, y);
        const char* const prompt = dialogStep <= 6   ? "Enter texture filename and then press enter."
                                   : dialogStep <= 9 ? "Do you want texture repeat? Press 'y' for yes or 'n' for no."
                                                     : "Is collidable? Press 'y' for yes or 'n' for no.";
        if (dialogStep <= 6) {
            editText.x = end.x();
            editText.y = end.y();
            editText.draw(1.f);
        }
        drawWrapped(font, prompt, S.y() - 30);
        setColor(saved);
        return;
    }
    // Both type numbers unsigned, as the overlay has always printed them: type -2 + 1 reads 4294967295.
    const std::string objects =
        std::to_string(static_cast<uint32_t>(currentObjectType)) + " / " + std::to_string(nbObjectTypes);
    const bool isHelpShown = isHeld(KEY_F1);
    const int nbTypes = indexedWorld->getNbCubeType();
    const std::string types =
        std::to_string(static_cast<uint32_t>(currentCubeType + 1)) + " / " + std::to_string(nbTypes);
    // Every panel before any text: the status lines lie closer together than a large font is tall.
    drawPanelBehind(font, objects, 10, S.y() - 50);
    const std::string where = "Cursor " + cubesText(cursor);
    const int whereX = S.x() - 10 - font->getTextWidth(-1, where.c_str(), 1.f);
    if (!isHelpShown) {
        drawPanelBehind(font, "Press F1 key for help", 10, S.y() - 30);
        if (nbTypes >= 1) drawPanelBehind(font, types, 10, 10);
        drawPanelBehind(font, where, whereX, 10);
        const std::string message = shownEditorMessage(getTimeMs());
        if (!message.empty()) drawWrapped(font, message, S.y() - 50 - h);
    }
    font->drawText(-1, objects.c_str(), one, 10, S.y() - 50);
    if (isHelpShown) {
        const HelpLayout help = helpLayout(font);
        const int lineHeight = static_cast<int>(static_cast<float>(h) * help.scale);
        int top = S.y(), bottom = 0;
        for (const PlacedLine& line : help.lines) {
            top = std::min(top, line.y);
            bottom = std::max(bottom, line.y + lineHeight);
        }
        if (!help.lines.empty()) drawPanel(10, top, S.x() - 10, bottom);
        for (const PlacedLine& line : help.lines)
            font->drawText(-1, line.text.c_str(), Float2(help.scale, help.scale), line.x, line.y);
        setColor(saved);
        return;
    }
    if (nbTypes >= 1) {
        ASSERT(currentCubeType >= 0 && currentCubeType < indexedWorld->getNbCubeType());
        // Every type marked used, which the next update's reset undoes before anything is freed: what
        // keeps the shown type's faces is isShownInEditor. The overlay has always set both.
        for (int i = 0; i < nbTypes; ++i) {
            CubeType* type = indexedWorld->getCubeType(i);
            type->isUsed = true;
            type->isShownInEditor = false;
        }
        CubeType* current = indexedWorld->getCubeType(currentCubeType);
        current->isUsed = true;
        for (int k = 0; k < 6; ++k) {
            current->loadTextures();
            current->isShownInEditor = true;
            Sprite* face = current->textureFace[k];
            face->position = Int2(10, 60 + 60 * k);
            face->fitInto(Int2(50, 50));
            face->geometryDirty = true;
            face->draw();
        }
        font->drawText(-1, types.c_str(), one, 10, 10);
    }
    font->drawText(-1, "Press F1 key for help", one, 10, S.y() - 30);
    font->drawText(-1, where.c_str(), one, whereX, 10);
    setColor(saved);
}

// The help in two columns above the object-type line, at the largest scale up to 0.75 that fits.
HelpLayout Editor3D::helpLayout(Font* font) const {
    const Int2 S = scene2D->sceneSize;
    const int h = font->image->getHeight();
    // The undo keys are not part of the fixed help text: their line goes under it.
    return layoutHelp(std::string(HELP_TEXT) + "\n" + UNDO_HELP_LINE, 10, static_cast<int>(h * 0.75f), S.x() - 10, S.y() - 50, h, 0.75f, widthOf(font));
}

Int3 Editor3D::keyDirection(int key) const {
    if (key == KEY_PAGE_UP) return Int3(0, 1, 0);
    if (key == KEY_PAGE_DOWN) return Int3(0, -1, 0);
    if (key < KEY_RIGHT || key > KEY_DOWN) return Int3(0, 0, 0);
    // Right, left, up, down for each quarter turn of the camera.
    static const Int3 steps[4][4] = {
        {Int3(-1, 0, 0), Int3(1, 0, 0), Int3(0, 0, 1), Int3(0, 0, -1)},
        {Int3(0, 0, -1), Int3(0, 0, 1), Int3(-1, 0, 0), Int3(1, 0, 0)},
        {Int3(1, 0, 0), Int3(-1, 0, 0), Int3(0, 0, -1), Int3(0, 0, 1)},
        {Int3(0, 0, 1), Int3(0, 0, -1), Int3(1, 0, 0), Int3(-1, 0, 0)},
    };
    // The report's condition reads "false", as it always has.
    if (cameraQuadrant < 0 || cameraQuadrant > 3) ASSERT(false);
    return steps[cameraQuadrant][key - KEY_RIGHT];
}

void Editor3D::generateTerrain(bool fromHeightmap, int typeBody, int typeTop) {
    if (fromHeightmap) {
        generateHeightmapWorld(*this, cursor, regionSizeInCubes(), typeBody, typeTop);
        return;
    }
    int mode = 0;  // the slab; a held digit 1 to 4 picks a staircase
    for (int digit = 4; digit >= 1; --digit)
        if (isHeld('0' + digit)) mode = digit;
    generateRandom(*this, GenerationRequest{cursor, mode, nullptr, regionSizeInCubes(), typeBody, typeTop, Int2(0, 0)});
}
