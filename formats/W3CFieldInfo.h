#pragma once
// The fields of the W3C extended log format that the program knows: each with a friendly name
// for the column header and an image of the field images.

#include <cstddef>

struct W3CFieldInfo {
    char field[32];
    char friendlyName[32];
    // Into the field images; -1 for none.
    int icon;
    char description[256];
    char example[128];
};

extern const W3CFieldInfo kW3CFields[27];
constexpr std::size_t kW3CFieldCount = 27;

// The row of the first field whose name equals name (without regard to case, at most 32
// characters), or -1.
int FindW3CField(const char* name);
