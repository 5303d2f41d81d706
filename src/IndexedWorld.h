#pragma once
// The data half of the world: creates and owns the cube-world singletons (cotm,
// cubeTypeManager, worldIndexator) and reads and writes the world file.
//
// Creation: cotm, cubeTypeManager, worldIndexator, the world file is loaded, then the water.
// Deletion: the water, worldIndexator with every region, the cube types, cotm.
#include "BasicVector.h"

#include <string>

class Font;
class SoundManager;

struct DevicePointers {
    Font* font;
    SoundManager* soundManager;
};

// Nothing reads it: it is made with the other two singletons and named in their checks' conditions.
extern DevicePointers* cotm;

#define WORLD_FILE_NAME "world.dat"
#define SECOND_WORLD_FILE_NAME "world2.dat"
extern std::string worldFileName;
extern std::string secondWorldFileName;

const float REGION_SIZE = 320.f;  // world units

class IndexedWorld {
public:
    class Water* water;  // owned; made once the world file is loaded
    bool isWaterEnabled;  // a copy of the script's waterEnable, made by Engine::loop every frame

    IndexedWorld(Font* font, SoundManager* soundManager);
    virtual ~IndexedWorld();

    // Writes worldFileName; a failure is the fatal report.
    void saveWorld();
    // All or nothing: the file is replaced only once every byte reached the disk, and a failure
    // leaves it as it was. Without `why` a failure is the fatal report; with it, false and the
    // reason, and the program goes on. A save that a crash may still undo (its folder could not
    // be flushed) is a save: true, with the warning in `why`, or printed without it.
    bool saveWorld(const std::string& fileName, std::string* why);
    // Replaces the cube types and regions by the file's. The whole file is read first: when it
    // cannot be used, the world stays as it was and `why` gets the reason; without `why` (at
    // start-up) that is the fatal report.
    bool loadWorld(std::string* why = nullptr);
    // Adds the regions of the second world file to this world; its cube types are not taken.
    // All or nothing, like loadWorld.
    bool importWorldFile(std::string* why = nullptr);
    void resetRegions();
    // False, and nothing added, when the box spans two regions.
    bool addCubeZone(const Float3& center, const Float3& size, int id);
    void addCustomObject(const Float3& position, int id);

    int addCubeType(const std::string faceNames[6], const bool repeat[3], bool isCollidable);
    // Also marks the type as used: freeUnusedCubeTextures keeps its textures until the next
    // resetCubeTypeUse.
    class CubeType* getCubeType(int index);
    int getNbCubeType() const;
    void removeLastCubeType();
    void clearCubeTypes();
    void resetCubeTypeUse();
    void freeUnusedCubeTextures();
    void swapRegionContents(const Float3& p, const Int3& offset);
    // The water plane 2 x halfSize wide around the camera, when enabled.
    void drawWater(float halfSize);
};
