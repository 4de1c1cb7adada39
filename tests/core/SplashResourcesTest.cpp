/*
 * Checks the generated splash picture, the shape cut from it and the generated sound as plain
 * data, with no window or sound device. Small hand-written bitmaps first fix how OpaqueRuns turns
 * pixels into runs; the picture test then uses those runs to judge the outline of the real bitmap.
 * The sound is read at fixed header offsets, and the rate and data size found there give its
 * length.
 */
#include "core/SplashResources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Magenta marks a transparent pixel; a colour one step away in a single channel already belongs to
// the shape.
constexpr COLORREF M = RGB(0xFF, 0x00, 0xFF);
constexpr COLORREF W = RGB(0xFF, 0xFF, 0xFF);

// Lays the rows end to end, first row first, so pixel (x, y) is at y * width + x. That holds as
// long as each row has exactly width colours.
Bitmap Rows(int width, const std::vector<std::vector<COLORREF>>& rows)
{
    Bitmap b;
    b.width = width;
    b.height = static_cast<int>(rows.size());
    for (const auto& row : rows)
        b.pixels.insert(b.pixels.end(), row.begin(), row.end());
    return b;
}

// Reads size bytes, at most four, as a little-endian number, starting from the last: the bytes 10
// 00 (hex) give 16.
std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

} // namespace

TEST(SplashResources, TheShapeIsEveryRunOfNonMagentaPixels)
{
    struct Case {
        const char* name;
        Bitmap bitmap;
        // A run is row, left, right with right exclusive: {0, 2, 3} is the single pixel 2 of row
        // 0.
        std::vector<OpaqueRun> runs;
    };
    const Case cases[] = {
        {"all magenta: nothing visible", Rows(3, {{M, M, M}, {M, M, M}}), {}},
        {"the rightmost column stays inside", Rows(3, {{M, M, W}}), {{0, 2, 3}}},
        {"the leftmost too", Rows(3, {{W, M, M}}), {{0, 0, 1}}},
        {"two runs on a row, none on the next", Rows(5, {{W, W, M, W, M}, {M, M, M, M, M}}), {{0, 0, 2}, {0, 3, 4}}},
        {"any colour but magenta counts, black and near-magenta included",
         Rows(3, {{RGB(0, 0, 0), RGB(0xFF, 0x01, 0xFF), M}}),
         {{0, 0, 2}}},
        {"a whole row", Rows(2, {{W, W}}), {{0, 0, 2}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpaqueRuns(c.bitmap), c.runs) << c.name;
}

TEST(SplashResources, ThePictureIsARoundedPanelOfItsSize)
{
    const Bitmap b = MakeSplashBitmap();
    ASSERT_EQ(b.width, kSplashWidth);
    ASSERT_EQ(b.height, kSplashHeight);
    ASSERT_EQ(b.pixels.size(), static_cast<std::size_t>(b.width) * b.height);
    auto at = [&](int x, int y) { return b.pixels[static_cast<std::size_t>(y) * b.width + x]; };
    // The corners are transparent, the edges' middles and the centre are not.
    for (auto [x, y] : {std::pair{0, 0}, {b.width - 1, 0}, {0, b.height - 1}, {b.width - 1, b.height - 1}})
        EXPECT_EQ(at(x, y), M) << x << "," << y;
    for (auto [x, y] : {std::pair{b.width / 2, 0},
                        {0, b.height / 2},
                        {b.width - 1, b.height / 2},
                        {b.width / 2, b.height - 1},
                        {b.width / 2, b.height / 2}})
        EXPECT_NE(at(x, y), M) << x << "," << y;
    // Each row of the shape is one run, symmetric about the middle.
    const std::vector<OpaqueRun> runs = OpaqueRuns(b);
    ASSERT_EQ(runs.size(), static_cast<std::size_t>(b.height));
    // As right is exclusive, width - right is the right margin: in a row of 10, a run from 2 to 8
    // leaves two pixels on either side.
    for (const OpaqueRun& run : runs)
        EXPECT_EQ(run.left, b.width - run.right) << "row " << run.y;
    // Something is drawn on it: the name's strokes are far lighter than the panel.
    int light = 0;
    for (COLORREF c : b.pixels)
        light += c != M && GetRValue(c) > 0xE0 && GetGValue(c) > 0xE0 && GetBValue(c) > 0xE0;
    EXPECT_GT(light, 1000);
}

TEST(SplashResources, TheSoundIsAShortPcmWave)
{
    const std::vector<std::uint8_t> wav = MakeSplashSound();
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(Word(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Word(wav, 20, 2), 1u) << "PCM";
    EXPECT_EQ(Word(wav, 22, 2), 1u) << "mono";
    const std::uint32_t rate = Word(wav, 24, 4);
    EXPECT_EQ(Word(wav, 34, 2), 16u);
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    const std::uint32_t dataBytes = Word(wav, 40, 4);
    ASSERT_EQ(dataBytes, wav.size() - 44);
    // A mono 16-bit sample takes two bytes, so 44100 bytes at a rate of 22050 last one second.
    const double seconds = dataBytes / 2.0 / rate;
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 2.0);
    // Audible but never clipped, and silent at its very end.
    int peak = 0;
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
        // The cast brings the sign back: Word gives 65535 for FF FF, which is the sample -1.
        const int sample = static_cast<std::int16_t>(Word(wav, i, 2));
        peak = std::max(peak, std::abs(sample));
    }
    EXPECT_GT(peak, 3000);
    EXPECT_LT(peak, 32767);
    EXPECT_EQ(static_cast<std::int16_t>(Word(wav, wav.size() - 2, 2)), 0);
}
