/*
 * Paints strips of 16x16 images lying side by side in one bitmap. Each drawing function chooses a
 * fill, a frame colour and a dot count per image and passes them to Strip::Tile, which writes its
 * pixels through Set; the finished bitmap is returned by value.
 */
#include "vendorplugin/VendorBitmaps.h"

namespace {

constexpr int kSize = 16;
constexpr COLORREF kMask = RGB(0xFF, 0x00, 0xFF);

struct Strip {
    Bitmap bitmap;
    explicit Strip(int count)
    {
        bitmap.width = count * kSize;
        bitmap.height = kSize;
        // Every pixel starts as the mask colour, so what Tile leaves unpainted, the two-pixel
        // margin and the tile's four corners, stays transparent.
        bitmap.pixels.assign(static_cast<std::size_t>(bitmap.width) * kSize, kMask);
    }
    void Set(int image, int x, int y, COLORREF c)
    {
        // Rows follow one another across the whole strip. In a strip of 32 images (width 512),
        // image 2 at x 3, y 1 is pixel 512 + 32 + 3 = 547.
        bitmap.pixels[static_cast<std::size_t>(y) * bitmap.width + image * kSize + x] = c;
    }
    // A rounded tile with a darker frame; a mark of n dots below its middle.
    void Tile(int image, COLORREF fill, COLORREF frame, int dots)
    {
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 14; ++x) {
                const bool corner = (x == 2 || x == 13) && (y == 2 || y == 13);
                if (corner)
                    continue;
                const bool edge = x == 2 || x == 13 || y == 2 || y == 13;
                Set(image, x, y, edge ? frame : fill);
            }
        // The dots stand at x 4, 6, 8 and 10; a count above four still draws four.
        for (int i = 0; i < dots && i < 4; ++i)
            Set(image, 4 + 2 * i, 10, frame);
    }
};

COLORREF Darker(COLORREF c)
{
    return RGB(GetRValue(c) / 2, GetGValue(c) / 2, GetBValue(c) / 2);
}

COLORREF Lighter(COLORREF c)
{
    // Averages each channel with 255, so 0x40 (64) becomes 159 and 255 stays 255.
    return RGB((GetRValue(c) + 255) / 2, (GetGValue(c) + 255) / 2, (GetBValue(c) + 255) / 2);
}

} // namespace

Bitmap DrawVendorColumnImages()
{
    static constexpr COLORREF kColors[8] = {RGB(0x40, 0x80, 0xFF), RGB(0x40, 0xC0, 0x40), RGB(0xFF, 0xA0, 0x20),
                                            RGB(0xC0, 0x40, 0xC0), RGB(0x20, 0xB0, 0xB0), RGB(0xE0, 0x40, 0x40),
                                            RGB(0x80, 0x80, 0x20), RGB(0x60, 0x60, 0x60)};
    Strip strip(32);
    // Images 0 to 6 get no dots, 7 gets one and 10 gets four, which is also what 11 to 15 show.
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = kColors[i % 8];
        strip.Tile(i, c, Darker(c), i < 7 ? 0 : i - 6);
    }
    // The same colours start again at image 17, now with the plain colour as the frame; the dots
    // begin with one at image 24.
    for (int i = 17; i < 32; ++i) {
        const COLORREF c = kColors[(i - 17) % 8];
        strip.Tile(i, Lighter(c), c, i < 24 ? 0 : i - 23);
    }
    return strip.bitmap;
}

Bitmap DrawVendorTypeImages()
{
    // The colours of the entry types' message column.
    static constexpr COLORREF kColors[16] = {0xFFC0C0, 0xFFC0C0, 0xFFFFD0, 0xC0FFFF, 0xC0C0FF, 0x80C0FF,
                                             0xFFFFC0, 0xFFFFC0, 0x20E020, 0x0000FF, 0xC0FFC0, 0x80C0FF,
                                             0x80C0FF, 0x80C0FF, 0x804040, 0x404040};
    Strip strip(16);
    for (int i = 0; i < 16; ++i)
        strip.Tile(i, kColors[i], Darker(kColors[i]), 0);
    return strip.bitmap;
}

Bitmap DrawRarIviTypeImages()
{
    // The colours of the entry types' message column.
    static constexpr COLORREF kColors[26] = {0xFFC0C0, 0xFFC0C0, 0x80C0FF, 0x80C0FF, 0xFFFFC0, 0xFFFFC0, 0xFFFFD0,
                                             0xC0FFFF, 0xC0C0FF, 0xFFC0FF, 0xC0FFC0, 0x404040, 0x80C0FF, 0x20E020,
                                             0x0000FF, 0x80C0C0, 0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080,
                                             0xFFC080, 0xFFC080, 0xFFC080, 0xFFC080, 0x804040};
    Strip strip(26);
    // Images 16 to 24 share one colour and carry dots: 1 to 4 for 16 to 19, none for 20, then 1 to
    // 4 again for 21 to 24.
    for (int i = 0; i < 26; ++i)
        strip.Tile(i, kColors[i], Darker(kColors[i]), i >= 16 && i <= 24 ? (i - 15) % 5 : 0);
    return strip.bitmap;
}
