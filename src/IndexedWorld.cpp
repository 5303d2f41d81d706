#include "IndexedWorld.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "CustomObject.h"
#include "ErrorReport.h"
#include "LittleEndian.h"
#include "Region.h"
#include "Scene3D.h"
#include "SpriteManager.h"
#include "Water.h"
#include "WorldFile.h"
#include "WorldIndexator.h"
#include "platform/AtomicFile.h"
#include "platform/OpenFile.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

DevicePointers* cotm = nullptr;
std::string worldFileName = WORLD_FILE_NAME;
std::string secondWorldFileName = SECOND_WORLD_FILE_NAME;

// The file positioned at its cube type count, after the magic and the version were checked. At
// start-up a file that cannot be used stops the program with the assertions below; for the
// editor's commands (isFatal false) it throws WorldFileError instead.
static FILE* openWorldFile(const std::string& name, bool isFatal) {
    FILE* fd = platform::openFileForReading(name, "rb");
    if (isFatal) ASSERT_MSG(fd != NULL, "World file '" + name + "' cannot be opened");
    if (!fd) throw WorldFileError("World file '" + name + "': it cannot be opened (" + std::strerror(errno) + ")");
    // As the format is read: the magic and a zero byte compared as text, the version read over
    // a preset of -1. A file cut inside the magic thus fails the magic, one cut inside the
    // version fails the version.
    char buf[6] = {0};
    const size_t magicBytes = std::fread(buf, 1, 5, fd);
    unsigned char version[4] = {0xff, 0xff, 0xff, 0xff};
    if (magicBytes == 5) (void)std::fread(version, 1, 4, fd);
    const int32_t versionFile = static_cast<int32_t>(littleEndian::decode32(version));
    const bool isWorld = std::string(buf) == "WORLD";
    if (isWorld && versionFile == 1) return fd;
    std::fclose(fd);  // before the report, for a harness that catches it and goes on
    if (isFatal) {
        ASSERT_MSG(std::string(buf) == std::string("WORLD"), "World file '" + name + "' does not start with WORLD");
        ASSERT_MSG(versionFile == 1, "World file '" + name + "' is not of version 1");
    }
    throw WorldFileError("World file '" + name + "': " +
                         (isWorld ? "it is not of version 1" : "it is not a world file"));
}

// Everything a world file holds, read before anything of the current world changes.
struct WorldFileContents {
    std::vector<CubeTypeRecord> types;
    WorldIndexator table;
    RegionBox fileRegions;  // where in the table the file's regions are
    WorldFileContents() : table(REGION_SIZE) {}
};

// withTypes false reads past the cube types (the second world file's are not taken).
static void readWorldFile(const std::string& name, bool isFatal, bool withTypes, WorldFileContents& contents) {
    FILE* fd = openWorldFile(name, isFatal);
    try {
        WorldFileReader in(fd, name);
        const int32_t count = in.readCount(6 * 4 + 4, "cube type");
        for (int32_t i = 0; i < count; ++i) {
            if (withTypes) {
                contents.types.push_back(readCubeType(in));
                continue;
            }
            for (int face = 0; face < NB_CUBE_FACES; ++face)
                in.skip(static_cast<size_t>(in.readCount(1, "face name length")));
            in.skip(4);
        }
        contents.fileRegions = readRegions(in, contents.table);
    } catch (...) {
        std::fclose(fd);
        throw;
    }
    std::fclose(fd);
}

IndexedWorld::IndexedWorld(Font* font, SoundManager* soundManager) : water(nullptr), isWaterEnabled(true) {
    ASSERT(cotm == NULL && cubeTypeManager == NULL && worldIndexator == NULL);
    cotm = new DevicePointers{font, soundManager};
    cubeTypeManager = new std::vector<CubeType*>;
    worldIndexator = new WorldIndexator(REGION_SIZE);
    loadWorld();
    water = new Water(10.f);
}

IndexedWorld::~IndexedWorld() {
    ASSERT(cotm != NULL && cubeTypeManager != NULL && worldIndexator != NULL);
    if (water) {
        spriteManager->removeSprite(water->sprite);
        delete water;
        water = nullptr;
    }
    delete worldIndexator;
    worldIndexator = nullptr;
    clearCubeTypes();
    delete cubeTypeManager;
    cubeTypeManager = nullptr;
    delete cotm;
    cotm = nullptr;
}

bool IndexedWorld::loadWorld(std::string* why) {
    std::printf("==== Loading world from file '%s'\n", worldFileName.c_str());
    WorldFileContents contents;
    try {
        readWorldFile(worldFileName, why == nullptr, true, contents);
    } catch (const WorldFileError& error) {
        if (!why) FATAL_ERROR(error.what());
        *why = error.what();
        return false;
    }
    // The old types go before the new ones are made: the shadow picture they share is freed and
    // loaded again, as the console shows.
    clearCubeTypes();
    for (const CubeTypeRecord& type : contents.types)
        cubeTypeManager->push_back(new CubeType(type.faceNames, type.repeat, type.isCollidable));
    worldIndexator->swapTable(contents.table);
    std::printf("==== Loading world done\n");
    return true;
}

void IndexedWorld::saveWorld() {
    std::string why;
    if (!saveWorld(worldFileName, &why)) FATAL_ERROR(why);
}

bool IndexedWorld::saveWorld(const std::string& fileName, std::string* why) {
    std::printf("==== Saving world to file '%s'\n", fileName.c_str());
    std::string reason;
    const bool written = platform::writeFileAtomically(fileName, [](FILE* fd) {
        WorldFileWriter out(fd);
        out.writeBytes("WORLD", 5);
        out.writeInt(1);
        out.writeInt(static_cast<int32_t>(cubeTypeManager->size()));
        for (CubeType* type : *cubeTypeManager) {
            // Saving marks every type used, as it always has; the next update's reset clears the marks.
            type->isUsed = true;
            writeCubeType(out, *type);
        }
        writeRegions(out, *worldIndexator);
        return out.flush();
    }, reason);
    if (!written) {
        const std::string message = "World file '" + fileName + "': cannot be written (" + reason + ")";
        if (!why) FATAL_ERROR(message + "; the previous file is unchanged");
        *why = message;
        return false;
    }
    std::printf("==== World saved to file\n");
    if (!reason.empty()) {
        const std::string warning = "World file '" + fileName + "' is saved, but " + reason;
        if (why)
            *why = warning;
        else
            std::printf("%s\n", warning.c_str());
    }
    return true;
}

bool IndexedWorld::importWorldFile(std::string* why) {
    WorldFileContents contents;
    try {
        readWorldFile(secondWorldFileName, why == nullptr, false, contents);
        // Checked here, as the table would end in its own fatal report when the merge outgrows it.
        const RegionBox& box = contents.fileRegions;
        if (regionsHoldingBoth(worldIndexator->minIndex, worldIndexator->tableRegionSize, box.first, box.size) >
            MAX_TABLE_REGIONS)
            throw WorldFileError("World file '" + secondWorldFileName +
                                 "': its regions and the world's together exceed the engine's limit of " +
                                 std::to_string(MAX_TABLE_REGIONS) + " regions");
    } catch (const WorldFileError& error) {
        if (!why) FATAL_ERROR(error.what());
        *why = error.what();
        return false;
    }
    worldIndexator->mergeTable(contents.table, contents.fileRegions.first, contents.fileRegions.size);
    return true;
}

void IndexedWorld::resetRegions() { worldIndexator->resetTable(); }

bool IndexedWorld::addCubeZone(const Float3& center, const Float3& size, int id) {
    Int3 index;
    if (!worldIndexator->findRegionForBox(center, size, index)) return false;
    Region* region = worldIndexator->getRegion(index);
    region->discardBatch();
    region->zones.push_back(CubeZone(center, size, id));
    return true;
}

void IndexedWorld::addCustomObject(const Float3& position, int id) {
    Int3 index;
    bool res = worldIndexator->findRegionForBox(position, Float3(0.f, 0.f, 0.f), index);
    ASSERT(res);
    Region* region = worldIndexator->getRegion(index);
    region->discardBatch();
    CustomObject object;
    object.position = position;
    object.id = id;
    region->objects.push_back(object);
    currentObject = nullptr;  // the list may have moved
}

int IndexedWorld::addCubeType(const std::string faceNames[6], const bool repeat[3], bool isCollidable) {
    std::printf("Add cube type with %s, etc. and collidable = %d\n", faceNames[0].c_str(), isCollidable ? 1 : 0);
    cubeTypeManager->push_back(new CubeType(faceNames, repeat, isCollidable));
    return static_cast<int>(cubeTypeManager->size()) - 1;
}

CubeType* IndexedWorld::getCubeType(int index) {
    CubeType* type = (*cubeTypeManager)[index];
    type->isUsed = true;
    return type;
}

int IndexedWorld::getNbCubeType() const { return static_cast<int>(cubeTypeManager->size()); }

void IndexedWorld::removeLastCubeType() {
    delete cubeTypeManager->back();
    cubeTypeManager->pop_back();
}

void IndexedWorld::clearCubeTypes() {
    for (CubeType* type : *cubeTypeManager) delete type;
    cubeTypeManager->clear();
}

void IndexedWorld::resetCubeTypeUse() {
    for (CubeType* type : *cubeTypeManager) type->isUsed = false;
}

void IndexedWorld::freeUnusedCubeTextures() {
    for (CubeType* type : *cubeTypeManager)
        if (!type->isUsed && !type->isShownInEditor) type->freeTextures();
}

void IndexedWorld::swapRegionContents(const Float3& p, const Int3& offset) {
    worldIndexator->swapRegionContents(p, offset);
}

void IndexedWorld::drawWater(float halfSize) {
    if (!isWaterEnabled) return;
    water->size = 2.f * halfSize;
    water->repeat = std::trunc(water->size / water->tileSize);
    water->updatePosition(scene3D->camera.position());
    water->draw();
}
