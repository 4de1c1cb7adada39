/*
 * Checks the texts and answers derived from file sizes: sizes with units, growth since an earlier
 * size, property values and open failures. Expected values sit close to the limits where an answer
 * changes, and sizes past 4 GiB catch arithmetic cut to 32 bits.
 */
#include "formats/FileState.h"
#include "formats/ByteSizeText.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::string Size64(std::uint64_t n)
{
    std::ostringstream os;
    WriteByteSize64(n, os);
    return os.str();
}

} // namespace

// A unit gives way only above 1024 of it: 1024 stays in bytes, 1025 becomes 1.00 KB.
TEST(ByteSizeText, UnitsFromBytesToTerabytes)
{
    EXPECT_EQ(Size64(0), "0 bytes");
    EXPECT_EQ(Size64(1024), "1024 bytes");
    EXPECT_EQ(Size64(1025), "1.00 KB");
    EXPECT_EQ(Size64(1536), "1.50 KB");
    EXPECT_EQ(Size64(1048576), "1024.00 KB");
    EXPECT_EQ(Size64(1049600), "1.00 MB");
    EXPECT_EQ(Size64(1073741824), "1024.00 MB");
    EXPECT_EQ(Size64(5ull << 30), "5.00 GB");
    EXPECT_EQ(Size64(40ull << 30), "40.00 GB");
    EXPECT_EQ(Size64((3ull << 40) + 1), "3.00 TB");
}

TEST(FileState, GrowthAnswers)
{
    const std::uint64_t mib = 0x100000;
    EXPECT_EQ(FileGrowthAnswer(100, 100, mib), 0);
    EXPECT_EQ(FileGrowthAnswer(100, 100 + mib, mib), 0);
    EXPECT_EQ(FileGrowthAnswer(100, 101 + mib, mib), 1);
    EXPECT_EQ(FileGrowthAnswer(100, 99, mib), -1);
    EXPECT_EQ(FileGrowthAnswer(5ull << 32, (5ull << 32) + 2 * mib, mib), 1) << "sizes beyond 4 GiB";
    // Both sizes have zero low halves, so a 32-bit comparison would call them equal and answer 0.
    EXPECT_EQ(FileGrowthAnswer(5ull << 32, 1ull << 32, mib), -1);
}

TEST(FileState, PropertyTextsOfLargeFiles)
{
    FileState state;
    state.size = 10ull << 30;
    EXPECT_EQ(FilePropertyValue(3, state, 0, 0, 0), "10.00 GB");
    // Entries and capacity count 4 bytes each: 100 give 400, 1024 give 4096.
    EXPECT_EQ(FilePropertyValue(4, state, 100, 1024, 0), "400 bytes(4.00 KB reserved)");
    EXPECT_EQ(FilePropertyValue(5, state, 0, 0, 0), "10.00 GB") << "no entries: the whole size";
    // An average: 10 GiB over 2^30 entries is 10 bytes.
    EXPECT_EQ(FilePropertyValue(5, state, 1ull << 30, 0, 0), "10 bytes");
    EXPECT_EQ(FilePropertyValue(5, state, 0, 0, 1ull << 30), "9.00 GB") << "less the header";
    EXPECT_EQ(FilePropertyValue(6, state, 0, 0, 0), "");
    EXPECT_STREQ(FilePropertyName(6), "Invalid Property");
    EXPECT_EQ(FileDescription("/logs/a.log", 2048), "/logs/a.log(2.00 KB)");
    EXPECT_EQ(FileOpenFailureText("Error opening log file: ", "/x", 13),
              "Error opening log file: /x\n 0xd, Permission denied");
}
