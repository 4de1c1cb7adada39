#pragma once

#include <cstdint>
#include <vector>

// The image that sources hand out for column headers and entry types. A source returns a
// new object; the caller owns it and destroys it (DestroyIcon or delete).
struct Icon {
    int width = 0;
    int height = 0;
    // width * height pixels, row by row, each 0xAARRGGBB.
    std::vector<std::uint32_t> pixels;

    Icon() = default;
    Icon(int w, int h, std::uint32_t fill = 0) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill) {}

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline void DestroyIcon(Icon* icon)
{
    delete icon;
}
