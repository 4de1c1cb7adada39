/*
 * Checks the generated colour sequence, the packed HLS conversions behind it, and the
 * recent-search list with its stored form. The colour tests each work on fresh values and compare
 * exact channels, or near ones after a round trip. The list tests share a fixture that points the
 * configuration directory at a temporary one and resets the registry stores around each test, so
 * stored strings do not carry over.
 */
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "view/data/ColorGenerator.h"
#include "view/data/RecentFindList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

struct Rgb {
    int r, g, b;
};

// Separate channels let a failed expectation name the one that differs.
Rgb Split(COLORREF c)
{
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

TEST(ColorGenerator, SequenceAndReset)
{
    ColorGenerator generator;
    const Rgb first[] = {{255, 221, 215}, {215, 255, 240}, {255, 215, 252}, {233, 255, 215}};
    for (const Rgb& want : first) {
        const Rgb got = Split(generator.Next());
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
    }
    // Four colours are taken above and eight are dropped here, so the next call gives the
    // thirteenth: the first one of the second lightness step.
    for (int i = 4; i < 12; ++i)
        generator.Next();
    const Rgb thirteenth = Split(generator.Next());
    EXPECT_EQ(thirteenth.r, 255);
    EXPECT_EQ(thirteenth.g, 175);
    EXPECT_EQ(thirteenth.b, 192);

    generator.Reset();
    EXPECT_EQ(generator.Next(), RGB(255, 221, 215));
}

TEST(ColorGenerator, LightnessWrapsAndSaturationStaysAbove127)
{
    ColorGenerator generator;
    // Hues 6, 111, 216, 66, ... and lightness 235, 215, ..., 75, then 226 with less saturation.
    EXPECT_EQ(generator.NextHls() & 0xFF, 6u);
    EXPECT_EQ(generator.NextHls() & 0xFF, 111u);
    EXPECT_EQ(generator.NextHls() & 0xFF, 216u);
    EXPECT_EQ(generator.NextHls() & 0xFF, 66u);
    generator.Reset();
    // Twelve hues at each of the nine lightness values 235 down to 75 make 108 calls; the next
    // call is the first after the wrap.
    for (int i = 0; i < 12 * 9; ++i)
        generator.NextHls();
    const HlsValue wrapped = generator.NextHls();
    EXPECT_EQ((wrapped >> 8) & 0xFF, 226u);
    EXPECT_EQ((wrapped >> 16) & 0xFF, 238u);
    for (int i = 0; i < 12 * 200; ++i) {
        const HlsValue hls = generator.NextHls();
        EXPECT_GE((hls >> 16) & 0xFF, 128u);
        EXPECT_GE((hls >> 8) & 0xFF, 64u);
    }
}

TEST(ColorGenerator, HlsConversions)
{
    EXPECT_EQ(RgbToHls(255, 255, 255), 255u << 8);
    EXPECT_EQ(RgbToHls(255, 0, 0), 0u | 128u << 8 | 255u << 16);
    EXPECT_EQ(HlsToRgb(0, 128, 0), RGB(128, 128, 128));
    // Only the low 8 bits of each argument count.
    EXPECT_EQ(HlsToRgb(256, 128 + 256, 0), RGB(128, 128, 128));
    // A hue formula of -5 wraps to 251 (red highest, blue a little above green).
    EXPECT_EQ(RgbToHls(200, 100, 112) & 0xFF, 251u);
    // Round trips of pure colours stay close.
    for (const Rgb c : {Rgb{255, 0, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{40, 90, 200}}) {
        // Hue sits in the low byte, lightness in the second and saturation in the third. The
        // shifts below leave higher bytes in place, which works because HlsToRgb reads just the
        // low 8 bits.
        const HlsValue hls = RgbToHls(c.r, c.g, c.b);
        const Rgb back =
            Split(HlsToRgb(static_cast<int>(hls), static_cast<int>(hls >> 8), static_cast<int>(hls >> 16)));
        EXPECT_NEAR(back.r, c.r, 4);
        EXPECT_NEAR(back.g, c.g, 4);
        EXPECT_NEAR(back.b, c.b, 4);
    }
}

class RecentFindListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests running in parallel out of each other's
        // directory.
        dir_ =
            std::filesystem::temp_directory_path() / ("varnex-recent-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        ResetRegistryStores();
    }
    void TearDown() override
    {
        ResetRegistryStores();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(RecentFindListTest, MostRecentFirstWithoutDuplicatesAndAtMostSixteen)
{
    RecentFindList list("Recent Find List");
    for (int i = 0; i < 20; ++i)
        list.Add("text " + std::to_string(i));
    // After twenty additions the list holds 19 down to 4, so this one is already present and must
    // move to the front, leaving "text 4" last.
    list.Add("text 10");
    EXPECT_EQ(list[0], "text 10");
    EXPECT_EQ(list[1], "text 19");
    EXPECT_EQ(list.GetSize(), 16u);
    int tens = 0;
    for (std::size_t i = 0; i < list.GetSize(); ++i)
        tens += list[i] == "text 10";
    EXPECT_EQ(tens, 1);
    list.WriteList();

    // A second object can get the strings only from what WriteList stored.
    RecentFindList again("Recent Find List");
    again.ReadList();
    EXPECT_EQ(again[0], "text 10");
    EXPECT_EQ(again[15], list[15]);
    EXPECT_EQ(GetProfileString("Recent Find List", "String1"), "text 10");
}

TEST_F(RecentFindListTest, EmptyPositionsLoseTheirValuesAndDisplayNamesAreCut)
{
    // String3 belongs to index 2, as stored names count from 1. The list written below has one
    // entry, so the value must be removed; reading back the default "gone" proves it is absent.
    WriteProfileString("Recent Color RegEx List", "String3", "stale");
    RecentFindList list("Recent Color RegEx List");
    list.Add(std::string(300, 'x') + "\xc3\xa9");
    list.WriteList();
    EXPECT_EQ(GetProfileString("Recent Color RegEx List", "String3", "gone"), "gone");
    EXPECT_EQ(list.GetDisplayName(0), std::string(256, 'x'));
    EXPECT_EQ(list.GetDisplayName(99), "");
}

} // namespace
