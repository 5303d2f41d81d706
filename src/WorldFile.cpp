/*
 * Reads and writes the world file through two buffered streams that both work on a fixed window of
 * bytes. WorldFileReader hands out bytes with take, which refills the window only when it runs
 * short and checks every request against the bytes the file still holds; any problem goes through
 * fail, which throws WorldFileError naming the file. readCount bounds each count by the smallest
 * size its items can take, so no list can ask for more memory than the file could fill.
 * WorldFileWriter gathers bytes in its window with grow and writes it out when it is full; a
 * failed write is remembered, and flush, called last, reports it. readRegions checks the file's
 * box of regions before growing the WorldIndexator, then appends each region's zones and objects,
 * in the same i, j, k order that writeRegions writes the whole table.
 */
#include "WorldFile.h"
#include "CubeType.h"
#include "CubeZone.h"
#include "CustomObject.h"
#include "ErrorReport.h"
#include "Helpers.h"
#include "LittleEndian.h"
#include "Region.h"
#include "WorldIndexator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

// Smallest records, for checking counts against the bytes left.
static const size_t MIN_ZONE_BYTES = 12 + 12 + 4 + 4 + 6 * 4;
// A position (three floats) and a type id.
static const size_t OBJECT_BYTES = 12 + 4;
// One shadow point: three floats.
static const size_t POINT_BYTES = 12;
// Region indices a file may name: far inside the range where table arithmetic cannot overflow.
static const int32_t MAX_FILE_REGION_INDEX = 1 << 22;

using littleEndian::bitsToFloat;
using littleEndian::decode32;
using littleEndian::encode32;
using littleEndian::floatToBits;

// std::min takes the window size by reference: it needs a definition, or the link fails with
// compilers that do not fold it away.
const size_t WorldFileReader::WINDOW;
const size_t WorldFileWriter::WINDOW;

// The window is allocated once and reused for the reader's whole life.
WorldFileReader::WorldFileReader(FILE* file_, const std::string& name_)
    : name(name_), file(file_), window(new unsigned char[WINDOW]), windowPosition(0), windowEnd(0), position(0) {
    size = static_cast<size_t>(bytesLeftInFile(file));
}

void WorldFileReader::fail(const std::string& what) const { throw WorldFileError("World file '" + name + "': " + what); }

// Moves the bytes not yet taken to the front of the window, then fills the rest from the file.
// Example: with size 1000, position 990 and 4 bytes kept, the file itself still holds 1000 - 990 -
// 4 = 6 bytes, so at most 6 are read.
void WorldFileReader::refill(size_t n, const char* what) {
    // Checked here, before any read, so a request past the end fails with the name of what was
    // being read rather than as a short read.
    if (n > bytesLeft()) fail(std::string("the file ends inside ") + what);
    size_t kept = windowEnd - windowPosition;
    std::memmove(window.get(), window.get() + windowPosition, kept);
    // size - position counts every byte not yet taken, including the kept ones already in the
    // window; subtracting kept leaves what is still in the file.
    size_t wanted = std::min(WINDOW - kept, size - position - kept);
    // A short read fails, so a file that shrank after the reader was made gives a report instead
    // of stale window bytes.
    if (std::fread(window.get() + kept, 1, wanted, file) != wanted) fail("it cannot be read");
    windowPosition = 0;
    windowEnd = kept + wanted;
}

// Copies in pieces of at most WINDOW, because take cannot return more than the window holds.
void WorldFileReader::readBytes(void* out, size_t n, const char* what) {
    if (n > bytesLeft()) fail(std::string("the file ends inside ") + what);
    unsigned char* to = static_cast<unsigned char*>(out);
    for (size_t piece; n > 0; n -= piece, to += piece) {
        piece = std::min(n, WINDOW);
        std::memcpy(to, take(piece, what), piece);
    }
}

// The 32 bits are read as two's complement, so the file can hold negative values; callers check
// ranges.
int32_t WorldFileReader::readInt() { return static_cast<int32_t>(decode32(take(4, "a number"))); }

float WorldFileReader::readFloat() {
    float v = bitsToFloat(decode32(take(4, "a number")));
    if (!std::isfinite(v)) fail("a coordinate that is not a finite number");
    return v;
}

// Takes all 12 bytes at once and rejects the triple if any component is an infinity or a NaN.
Float3 WorldFileReader::readFloat3() {
    const unsigned char* p = take(12, "a number");
    float x = bitsToFloat(decode32(p)), y = bitsToFloat(decode32(p + 4)), z = bitsToFloat(decode32(p + 8));
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) fail("a coordinate that is not a finite number");
    return Float3(x, y, z);
}

// An exponent of all ones (an infinity or a NaN) carries into the word's top bit when one more
// is added to it; no other exponent does, so OR-ing the sums tests a whole list branch-free.
static const uint64_t EXPONENTS = 0x7f8000007f800000ull, EXPONENT_ONES = 0x0080000000800000ull,
                      TOP_BITS = 0x8000000080000000ull;

// The points are copied piece by piece and tested only once at the end, so on failure out already
// holds the points read, the non-finite ones among them.
void WorldFileReader::readFloat3s(Float3* out, size_t n) {
    static_assert(sizeof(Float3) == 12 && std::is_trivially_copyable<Float3>::value, "points are three packed floats");
    // Divides rather than multiplying n by 12, so a huge n cannot overflow the comparison.
    if (n > bytesLeft() / 12) fail("the file ends inside a list of points");
    uint64_t carries = 0;
    for (size_t piece; n > 0; n -= piece, out += piece) {
        // WINDOW / 12 points keeps piece * 12 within one window, as take requires.
        piece = std::min(n, WINDOW / 12);
        const unsigned char* p = take(piece * 12, "a list of points");
        const size_t bytes = piece * 12;
        size_t i = 0;
        // piece * 12 is a multiple of 4, so what remains after the 8-byte steps is 0 or 4 bytes.
        // Example: 3 points are 36 bytes, which is four pairs and then one float at byte 32.
        for (; i + 8 <= bytes; i += 8) {
            uint64_t pair;  // two floats; the test does not care about their order
            std::memcpy(&pair, p + i, 8);
            carries |= (pair & EXPONENTS) + EXPONENT_ONES;
        }
        if (i < bytes) carries |= (decode32(p + i) & 0x7f800000u) + 0x00800000u;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(static_cast<void*>(out), p, bytes);  // the file's bytes are the host's floats
#else
        for (size_t k = 0; k < piece; ++k)
            for (int axis = 0; axis < 3; ++axis) out[k][axis] = bitsToFloat(decode32(p + 12 * k + 4 * axis));
#endif
    }
    // The single test for the whole list: any coordinate whose exponent was all ones set a top
    // bit.
    if (carries & TOP_BITS) fail("a coordinate that is not a finite number");
}

// No range check here: readRegions checks each use.
Int3 WorldFileReader::readInt3() {
    const unsigned char* p = take(12, "a number");
    return Int3(static_cast<int32_t>(decode32(p)), static_cast<int32_t>(decode32(p + 4)),
                static_cast<int32_t>(decode32(p + 8)));
}

// Multiplies in 64 bits, so even a count near 2^31 times an item size cannot wrap. Example: 1000
// objects of OBJECT_BYTES need 16000 bytes left. An itemBytes of 0 skips the bound and only
// rejects negative counts.
int32_t WorldFileReader::readCount(size_t itemBytes, const char* what) {
    int32_t count = readInt();
    if (count < 0) fail(std::string("negative ") + what + " count " + std::to_string(count));
    if (itemBytes > 0 && static_cast<uint64_t>(count) * itemBytes > bytesLeft())
        fail(std::string(what) + " count " + std::to_string(count) + " exceeds the " + std::to_string(bytesLeft()) +
             " bytes left");
    return count;
}

// The bytes pass through the window and are dropped, in pieces no larger than take allows.
void WorldFileReader::skip(size_t n) {
    if (n > bytesLeft()) fail("the file ends inside the extra bytes of a list");
    for (size_t piece; n > 0; n -= piece) {
        piece = std::min(n, WINDOW);
        take(piece, "the extra bytes of a list");
    }
}

WorldFileWriter::WorldFileWriter(FILE* file_)
    : file(file_), window(new unsigned char[WINDOW]), windowEnd(0), failed(false) {}

// A failed write is sticky in failed, and the window is emptied either way, so later writes carry
// on while flush still reports the loss.
void WorldFileWriter::writeWindow() {
    if (windowEnd > 0 && std::fwrite(window.get(), 1, windowEnd, file) != windowEnd) failed = true;
    windowEnd = 0;
}

// n must be at most WINDOW: once the window is written out, the full window is free.
unsigned char* WorldFileWriter::grow(size_t n) {
    if (WINDOW - windowEnd < n) writeWindow();
    unsigned char* p = window.get() + windowEnd;
    windowEnd += n;
    return p;
}

void WorldFileWriter::writeInt(int32_t v) { encode32(grow(4), static_cast<uint32_t>(v)); }

void WorldFileWriter::writeFloat(float v) { encode32(grow(4), floatToBits(v)); }

void WorldFileWriter::writeFloat3(const Float3& v) {
    unsigned char* b = grow(12);
    for (int i = 0; i < 3; ++i, b += 4) encode32(b, floatToBits(v[i]));
}

void WorldFileWriter::writeInt3(const Int3& v) {
    unsigned char* b = grow(12);
    for (int i = 0; i < 3; ++i, b += 4) encode32(b, static_cast<uint32_t>(v[i]));
}

void WorldFileWriter::writeBytes(const void* data, size_t n) {
    const unsigned char* from = static_cast<const unsigned char*>(data);
    for (size_t piece; n > 0; n -= piece, from += piece) {
        piece = std::min(n, WINDOW);
        std::memcpy(grow(piece), from, piece);
    }
}

// The window goes out first, then the C stream is flushed; any earlier failed write, a failing
// fflush or the stream's error flag all give false.
bool WorldFileWriter::flush() {
    writeWindow();
    return !failed && std::fflush(file) == 0 && !std::ferror(file);
}

static_assert(sizeof(CubeTypeRecord::faceNames) / sizeof(std::string) == NB_CUBE_FACES, "one name per face");

// Each face name is a length, counted at one byte per character so it is bounded by the bytes
// left, followed by that many bytes. Then come four flag bytes: three repeat flags and the
// collidable flag, each true when non-zero.
CubeTypeRecord readCubeType(WorldFileReader& in) {
    CubeTypeRecord record;
    for (std::string& name : record.faceNames) {
        int32_t length = in.readCount(1, "face name length");
        name.resize(static_cast<size_t>(length));
        // A zero length leaves the name empty and reads nothing.
        if (length > 0) in.readBytes(&name[0], static_cast<size_t>(length), "a face name");
    }
    unsigned char flags[4];
    in.readBytes(flags, 4, "the flags of a cube type");
    for (int axis = 0; axis < 3; ++axis) record.repeat[axis] = flags[axis] != 0;
    record.isCollidable = flags[3] != 0;
    return record;
}

// Mirrors readCubeType: per face a length and the raw characters with no terminator, then the four
// flag bytes.
void writeCubeType(WorldFileWriter& out, const CubeType& type) {
    for (const std::string& name : type.faceTextureNames) {
        out.writeInt(static_cast<int32_t>(name.size()));
        out.writeBytes(name.data(), name.size());
    }
    const unsigned char flags[4] = {type.textureRepeat[0], type.textureRepeat[1], type.textureRepeat[2],
                                    type.isCollidable};
    out.writeBytes(flags, 4);
}

// A zone record: center, size, type id, the reserved word, then one count per shadow face followed
// by that many points. The zone is built in place at the back of the list and filled from there.
static void readZone(WorldFileReader& in, std::vector<CubeZone>& zones) {
    Float3 center = in.readFloat3();
    Float3 size = in.readFloat3();
    int32_t id = in.readInt();
    // Negative type ids are rejected, while any non-negative id is accepted as it stands.
    if (id < 0) in.fail("a zone of cube type " + std::to_string(id));
    zones.emplace_back(center, size, id);
    CubeZone& zone = zones.back();
    zone.reserved = in.readInt();
    for (int face = 0; face < NB_SHADOW_FACES; ++face) {
        int32_t n = in.readInt();
        // -1 marks a shadowed face, and no points follow it in the file.
        if (n == -1) {
            zone.faceShadowed[face] = true;
            continue;
        }
        // Any other count at or below zero is a face that is not shadowed and has no points.
        if (n <= 0) continue;
        // Checked here, rather than by readCount, because the count was read with readInt so that
        // -1 could pass.
        if (static_cast<uint64_t>(n) * POINT_BYTES > in.bytesLeft())
            in.fail("shadow point count " + std::to_string(n) + " exceeds what the file holds");
        // The list is sized first and the points are read straight into its storage.
        zone.shadowTriangles[face].resize(static_cast<size_t>(n));
        in.readFloat3s(zone.shadowTriangles[face].data(), static_cast<size_t>(n));
    }
}

static void writeZone(WorldFileWriter& out, const CubeZone& zone) {
    out.writeFloat3(zone.center);
    out.writeFloat3(zone.size);
    out.writeInt(zone.id);
    out.writeInt(zone.reserved);
    for (int face = 0; face < NB_SHADOW_FACES; ++face) {
        if (zone.faceShadowed[face]) {
            // -1 and nothing more, whatever the list holds: a shadowed face's triangles have never been saved.
            out.writeInt(-1);
            continue;
        }
        // An unshadowed face: its count, then its points in order, each written as three floats.
        out.writeInt(static_cast<int32_t>(zone.shadowTriangles[face].size()));
        for (const Float3& p : zone.shadowTriangles[face]) out.writeFloat3(p);
    }
}

// The extra word after a list counts bytes to skip; zero or a negative value skips nothing.
static void skipExtra(WorldFileReader& in, int32_t extra) {
    if (extra > 0) in.skip(static_cast<size_t>(extra));
}

// On each axis the span runs from the lower first index to the higher end (first + size). Example:
// A at -1 with size 2 and B at 3 with size 2 give -1 to 5, a span of 6. The product is checked
// after each axis, so it stops as soon as the limit is passed.
int64_t regionsHoldingBoth(const Int3& minA, const Int3& sizeA, const Int3& minB, const Int3& sizeB) {
    int64_t regions = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const int64_t low = std::min<int64_t>(minA[axis], minB[axis]);
        const int64_t high = std::max<int64_t>(int64_t(minA[axis]) + sizeA[axis], int64_t(minB[axis]) + sizeB[axis]);
        regions *= high - low;
        if (regions > MAX_TABLE_REGIONS) return MAX_TABLE_REGIONS + 1;
    }
    return regions;
}

RegionBox readRegions(WorldFileReader& in, WorldIndexator& table) {
    const Int3 fileMin = in.readInt3();
    const Int3 fileSize = in.readInt3();
    for (int axis = 0; axis < 3; ++axis) {
        // A zero or negative size would make the loops below read nothing, and would make the
        // product meaningless.
        if (fileSize[axis] <= 0) in.fail("region table size " + std::to_string(fileSize[axis]) + " is not positive");
        if (fileMin[axis] < -MAX_FILE_REGION_INDEX || fileMin[axis] > MAX_FILE_REGION_INDEX ||
            fileSize[axis] > MAX_FILE_REGION_INDEX)
            in.fail("region index " + std::to_string(fileMin[axis]) + " or size " + std::to_string(fileSize[axis]) +
                    " is out of range");
    }
    // Checked after each factor: three sizes of up to 2^22 overflow even 64 bits.
    int64_t fileRegions = 1;
    for (int axis = 0; axis < 3; ++axis) {
        fileRegions *= fileSize[axis];
        if (fileRegions > MAX_TABLE_REGIONS)
            in.fail("its region table is larger than the engine's limit of " + std::to_string(MAX_TABLE_REGIONS) +
                    " regions");
    }
    // Both before the table grows, which allocates every region: a few bytes must not make a
    // table of a million, and a table past the limit would end in the table's own fatal report
    // even where the caller wants the reason back. A region record takes at least 16 bytes.
    if (static_cast<uint64_t>(fileRegions) * 16 > in.bytesLeft())
        in.fail("the file ends inside a number: its " + std::to_string(fileRegions) + " regions need " +
                std::to_string(fileRegions * 16) + " bytes, " + std::to_string(in.bytesLeft()) + " are left");
    // growToInclude stops the program with a fatal report when the table would exceed the limit;
    // checking the union here turns that into a WorldFileError.
    if (regionsHoldingBoth(table.minIndex, table.tableRegionSize, fileMin, fileSize) > MAX_TABLE_REGIONS)
        in.fail("its regions and the table's together exceed the engine's limit of " +
                std::to_string(MAX_TABLE_REGIONS) + " regions");
    // Not `fileMin < minIndex`: the comparisons hold only when they hold on every axis, and one smaller
    // axis is enough to grow.
    if (!(fileMin >= table.minIndex)) table.growToInclude(fileMin);
    // The last region index of the file's box, inclusive on each axis.
    const Int3 fileMax = fileMin + fileSize - Int3(1, 1, 1);
    if (!(fileMax <= table.minIndex + table.tableRegionSize - Int3(1, 1, 1))) table.growToInclude(fileMax);
    // x outermost, z innermost: the order in which writeRegions writes.
    for (int i = 0; i < fileSize.x(); ++i)
        for (int j = 0; j < fileSize.y(); ++j)
            for (int k = 0; k < fileSize.z(); ++k) {
                // The index is made relative to minIndex after any growth, so a table that grew at
                // its low end is addressed correctly.
                Region* region = table.getRegion(fileMin + Int3(i, j, k) - table.minIndex);
                // The region's contents change, so its drawing batch no longer matches them.
                region->discardBatch();
                int32_t zones = in.readCount(MIN_ZONE_BYTES, "zone");
                int32_t extra = in.readInt();  // skipped only when positive
                // Reserve on top of what the region already holds, because the file's items are
                // appended to it.
                region->zones.reserve(region->zones.size() + static_cast<size_t>(zones));
                for (int32_t z = 0; z < zones; ++z) readZone(in, region->zones);
                skipExtra(in, extra);
                int32_t objects = in.readCount(OBJECT_BYTES, "object");
                extra = in.readInt();
                currentObject = nullptr;  // the list may move
                region->objects.reserve(region->objects.size() + static_cast<size_t>(objects));
                for (int32_t o = 0; o < objects; ++o) {
                    CustomObject object;
                    // An object record is its position followed by its type id.
                    object.position = in.readFloat3();
                    object.id = in.readInt();
                    region->objects.push_back(object);
                }
                skipExtra(in, extra);
            }
    // The file's own box of regions, not the table's, which may be larger.
    return RegionBox{fileMin, fileSize};
}

// Writes every region of the table, empty ones included, so a reader can rebuild the same box.
void writeRegions(WorldFileWriter& out, const WorldIndexator& table) {
    out.writeInt3(table.minIndex);
    out.writeInt3(table.tableRegionSize);
    for (int i = 0; i < table.tableRegionSize.x(); ++i)
        for (int j = 0; j < table.tableRegionSize.y(); ++j)
            for (int k = 0; k < table.tableRegionSize.z(); ++k) {
                const Region* region = table.getRegion(Int3(i, j, k));
                out.writeInt(static_cast<int32_t>(region->zones.size()));
                // The extra words are always written as 0, so a reader skips nothing after these
                // lists.
                out.writeInt(0);
                for (const CubeZone& zone : region->zones) writeZone(out, zone);
                out.writeInt(static_cast<int32_t>(region->objects.size()));
                out.writeInt(0);
                for (const CustomObject& object : region->objects) {
                    out.writeFloat3(object.position);
                    out.writeInt(object.id);
                }
            }
}
