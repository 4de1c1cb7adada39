#pragma once
// The splash screen's picture and sound, made by the program's own code: the picture (bitmap
// 238) shows the product's name over a stylised log list on a rounded panel, whose outside
// corners are the transparent colour magenta (0xFF00FF); the sound (WAVE 239) is a short
// two-note chime.

#include "core/BitmapResources.h"

#include <cstdint>
#include <vector>

enum SplashResourceId : int {
    IDB_SPLASH = 238,
    IDW_SPLASH_SOUND = 239,
};

constexpr int kSplashWidth = 420;
constexpr int kSplashHeight = 260;

// The splash picture, kSplashWidth x kSplashHeight.
Bitmap MakeSplashBitmap();

// The splash sound as the bytes of a WAVE file (16-bit PCM, mono).
std::vector<std::uint8_t> MakeSplashSound();

// One row's run of pixels that are not the transparent colour: [left, right) on row y.
struct OpaqueRun {
    int y;
    int left;
    int right;
    bool operator==(const OpaqueRun&) const = default;
};

// Every maximal run of non-magenta pixels, row by row, left to right: the shape of a window
// that shows the bitmap.
std::vector<OpaqueRun> OpaqueRuns(const Bitmap& bitmap);
