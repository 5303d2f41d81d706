/*
 * Checks the little-endian helpers against fixed byte layouts. Each table value is encoded,
 * decoded from its expected bytes and round-tripped through the float bit conversion. It is also
 * written to a temporary file that is then read back in table order. A read that runs short must
 * fail and leave its output untouched.
 */
#include "LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// One expected layout: a label naming the case in failure messages, the 32-bit value, and its
// bytes lowest first, so 0x12345678 is stored as 0x78 0x56 0x34 0x12.
struct Case {
    const char* what;
    uint32_t value;
    unsigned char bytes[4];
};

// Negative ints and floats go through their bit patterns, as the world file and the saved game
// write them.
const Case CASES[] = {
    {"one", 1u, {0x01, 0x00, 0x00, 0x00}},
    {"byte order", 0x12345678u, {0x78, 0x56, 0x34, 0x12}},
    {"int -1", static_cast<uint32_t>(int32_t{-1}), {0xff, 0xff, 0xff, 0xff}},
    {"int -2", static_cast<uint32_t>(int32_t{-2}), {0xfe, 0xff, 0xff, 0xff}},
    {"lowest int", static_cast<uint32_t>(std::numeric_limits<int32_t>::min()), {0x00, 0x00, 0x00, 0x80}},
    {"float 1", littleEndian::floatToBits(1.f), {0x00, 0x00, 0x80, 0x3f}},
    {"float -0", littleEndian::floatToBits(-0.f), {0x00, 0x00, 0x00, 0x80}},
    {"float -1.5", littleEndian::floatToBits(-1.5f), {0x00, 0x00, 0xc0, 0xbf}},
    {"NaN with a payload", 0x7fc00001u, {0x01, 0x00, 0xc0, 0x7f}},
};

}  // namespace

TEST(LittleEndian, KnownLayoutsAndRoundTrips) {
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    for (const Case& c : CASES) {
        unsigned char bytes[4] = {0, 0, 0, 0};
        littleEndian::encode32(bytes, c.value);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], c.bytes[i]) << c.what << " byte " << i;
        EXPECT_EQ(littleEndian::decode32(c.bytes), c.value) << c.what;
        // Bits to float and back must give the same bits, including for the NaN payload and
        // negative zero, which a float comparison could not check.
        EXPECT_EQ(littleEndian::floatToBits(littleEndian::bitsToFloat(c.value)), c.value) << c.what;
        littleEndian::write32(file, c.value);
    }
    // The writes leave the position at the end. After rewinding, each read must match the case
    // written at the same place, so a value of the wrong width would shift every later case.
    std::rewind(file);
    for (const Case& c : CASES) {
        uint32_t value = 0;
        EXPECT_TRUE(littleEndian::read32(file, value)) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
    std::fclose(file);
    EXPECT_TRUE(std::isnan(littleEndian::bitsToFloat(0x7fc00001u)));
    EXPECT_EQ(littleEndian::bitsToFloat(0xbfc00000u), -1.5f);
}

TEST(LittleEndian, ReadAtTheEndLeavesTheValue) {
    for (size_t length : {0, 3}) {
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite("\x01\x02\x03", 1, length, file);
        std::rewind(file);
        // Starting at 42 shows whether a failed read overwrote the value. Lengths 0 and 3 cover an
        // empty file and one a byte short of a word.
        uint32_t value = 42;
        EXPECT_FALSE(littleEndian::read32(file, value)) << length << " bytes";
        EXPECT_EQ(value, 42u) << length << " bytes";
        std::fclose(file);
    }
}

TEST(LittleEndian, SixteenBits) {
    const unsigned char bytes[] = {0x34, 0x12, 0xff, 0xff, 0x00, 0x80};
    EXPECT_EQ(littleEndian::decode16(bytes), 0x1234);
    EXPECT_EQ(littleEndian::decode16(bytes + 2), 0xffff);
    // decode16 returns the raw unsigned value; the casts show that 0xffff reads back as -1 and
    // 0x8000 as -32768.
    EXPECT_EQ(static_cast<int16_t>(littleEndian::decode16(bytes + 2)), -1);
    EXPECT_EQ(static_cast<int16_t>(littleEndian::decode16(bytes + 4)), -32768);
}
