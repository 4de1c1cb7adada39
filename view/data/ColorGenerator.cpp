#include "view/data/ColorGenerator.h"

#include <algorithm>

int HueToRgb(int lo, int hi, int hue)
{
    if (hue < 0)
        hue += 255;
    if (hue > 255)
        hue -= 255;
    if (hue < 42)
        return lo + ((hi - lo) * hue + 21) / 42;
    if (hue < 127)
        return hi;
    if (hue < 170)
        return lo + ((hi - lo) * (170 - hue) + 21) / 42;
    return lo;
}

COLORREF HlsToRgb(int hue, int lightness, int saturation)
{
    hue &= 0xFF;
    lightness &= 0xFF;
    saturation &= 0xFF;
    int red = lightness;
    int green = lightness;
    int blue = lightness;
    if (saturation != 0) {
        const int m2 = lightness <= 127 ? (lightness * (saturation + 255) + 127) / 255
                                        : lightness + saturation - (lightness * saturation + 127) / 255;
        const int m1 = 2 * lightness - m2;
        auto scale = [](int x) { return std::min(255, (x * 255 + 127) / 255); };
        red = scale(HueToRgb(m1, m2, hue + 85));
        green = scale(HueToRgb(m1, m2, hue));
        blue = scale(HueToRgb(m1, m2, hue - 85));
    }
    return static_cast<COLORREF>(red | green << 8 | blue << 16);
}

HlsValue RgbToHls(int red, int green, int blue)
{
    red &= 0xFF;
    green &= 0xFF;
    blue &= 0xFF;
    const int high = std::max({red, green, blue});
    const int low = std::min({red, green, blue});
    const int sum = high + low;
    const int lightness = ((sum + 1) * 255) / 510;
    int hue = 0;
    int saturation = 0;
    if (high != low) {
        const int d = high - low;
        saturation = lightness <= 127 ? (d * 255 + sum / 2) / sum : (d * 255 + (510 - sum) / 2) / (510 - sum);
        const int rd = ((high - red) * 42 + d / 2) / d;
        const int gd = ((high - green) * 42 + d / 2) / d;
        const int bd = ((high - blue) * 42 + d / 2) / d;
        if (red == high)
            hue = bd - gd;
        else if (green == high)
            hue = 85 + rd - bd;
        else
            hue = 170 + gd - rd;
    }
    // Stored in 8 bits each: a negative hue wraps.
    return static_cast<HlsValue>((hue & 0xFF) | (lightness & 0xFF) << 8 | (saturation & 0xFF) << 16);
}

HlsValue ColorGenerator::NextHls()
{
    if (count > 11) {
        lightness -= 20;
        count = 0;
    }
    if (lightness < 64) {
        lightness += 171;
        saturation -= 17;
    }
    if (saturation < 128)
        saturation += 127;
    const HlsValue result =
        static_cast<HlsValue>(std::min(hue, 255) | std::min(lightness, 255) << 8 | std::min(saturation, 255) << 16);
    ++count;
    hue = (hue + 105) % 255;
    return result;
}

COLORREF ColorGenerator::Next()
{
    const HlsValue hls = NextHls();
    return HlsToRgb(static_cast<int>(hls), static_cast<int>(hls >> 8), static_cast<int>(hls >> 16));
}
