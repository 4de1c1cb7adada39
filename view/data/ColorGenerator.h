#pragma once
// A sequence of distinct light colours whose neighbours differ in hue, and the conversions
// between RGB and a hue, lightness and saturation model in which all three run from 0 to 255.
// The view colours rows with it; the charts of the tools take their bar colours from it.

#include "platform/WinTypes.h"

#include <cstdint>

// Packed HLS value: hue in bits 0 to 7, lightness in bits 8 to 15, saturation in bits 16 to 23.
using HlsValue = std::uint32_t;

// Each argument is taken as its low 8 bits; saturation 0 gives the grey of the lightness.
COLORREF HlsToRgb(int hue, int lightness, int saturation);
HlsValue RgbToHls(int red, int green, int blue);
int HueToRgb(int lo, int hi, int hue);

class ColorGenerator {
public:
    ColorGenerator() = default;

    void Reset() { *this = ColorGenerator(); }
    HlsValue NextHls();
    COLORREF Next();

    int count = 0;
    int hue = 6;
    int lightness = 235;
    int saturation = 255;
};
