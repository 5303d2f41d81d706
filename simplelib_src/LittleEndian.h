#pragma once
// Little-endian fields as the world file and the saved game store them, whatever the host's byte
// order. Floats travel as their bit patterns, copied unchanged (a NaN keeps its payload).
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace littleEndian {

inline void encode32(unsigned char* bytes, uint32_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

inline uint32_t decode32(const unsigned char* bytes) {
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline uint16_t decode16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

inline uint32_t floatToBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline float bitsToFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// Unchecked: the stream's error flag tells for a whole series of writes.
inline void write32(FILE* file, uint32_t value) {
    unsigned char bytes[4];
    encode32(bytes, value);
    std::fwrite(bytes, 1, 4, file);
}

// False, with value untouched, when the file ends first.
inline bool read32(FILE* file, uint32_t& value) {
    unsigned char bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    value = decode32(bytes);
    return true;
}

}  // namespace littleEndian
