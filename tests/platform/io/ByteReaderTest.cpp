/*
 * Checks sequential little-endian reads from a byte array, the refusal of any read past its end,
 * and sub-readers whose offsets still count from the start of the file.
 */
#include "platform/io/ByteReader.h"

#include <gtest/gtest.h>

#include <array>

using sld::ByteReader;
using sld::ReadError;

TEST(ByteReader, ReadsLittleEndianValuesInOrder)
{
    // One, two, four and four bytes; the last four are -2 in two's complement.
    const std::array<std::uint8_t, 11> bytes{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF};
    ByteReader r(bytes);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x1234);
    EXPECT_EQ(r.u32(), 0x12345678u);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, RefusesEveryReadPastTheEndAndNamesTheFileOffset)
{
    const std::array<std::uint8_t, 3> bytes{1, 2, 3};
    ByteReader r(bytes, 100);
    r.skip(2);
    EXPECT_THROW(r.u16(), ReadError);
    EXPECT_EQ(r.position(), 2u) << "a failed read must not move the position";
    EXPECT_THROW(r.take(2), ReadError);
    EXPECT_THROW(r.seek(4), ReadError);
    // Added to position 2 this would wrap round to 1, so a bounds check by plain addition would
    // let it through.
    EXPECT_THROW(r.skip(SIZE_MAX), ReadError);
    try {
        r.u32("part count");
        FAIL();
    } catch (const ReadError& e) {
        EXPECT_EQ(e.offset(), 102u);
        EXPECT_NE(std::string(e.what()).find("part count"), std::string::npos);
    }
}

TEST(ByteReader, SubReaderSeesOnlyItsBlockButReportsFileOffsets)
{
    const std::array<std::uint8_t, 6> bytes{9, 9, 1, 2, 3, 9};
    ByteReader r(bytes, 10);
    r.skip(2);
    ByteReader s = r.sub(3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.fileOffset(), 12u);
    s.skip(3);
    EXPECT_THROW(s.u8(), ReadError);
    // Taking the block moved the parent from 2 to 5, the last byte.
    EXPECT_EQ(r.u8(), 9);
}
