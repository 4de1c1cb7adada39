#include "view/data/MaskedTime.h"

#include <algorithm>
#include <cstdio>

namespace {

// A selection or caret as places of the text (out-of-range ends clamped, ends in order).
void Clamp(const std::string& text, int& from, int& to)
{
    const int size = static_cast<int>(text.size());
    from = std::clamp(from, 0, size);
    to = std::clamp(to, 0, size);
    if (to < from)
        std::swap(from, to);
}

} // namespace

std::string FormatMaskedTime(int hour, int minute, int second, int milliseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", hour % 100, minute % 100, second % 100,
                  milliseconds % 1000);
    return text;
}

bool IsMaskedDigitPlace(int i)
{
    return i >= 0 && i < TimeTemplateLength && TimeTemplate[i] == '_';
}

void BlankMaskedPlaces(std::string& text, int from, int to)
{
    Clamp(text, from, to);
    for (int i = from; i < to; ++i) {
        if (IsMaskedDigitPlace(i))
            text[static_cast<std::size_t>(i)] = '_';
    }
}

int TypeMaskedDigit(std::string& text, int from, int to, char digit)
{
    Clamp(text, from, to);
    const int size = static_cast<int>(text.size());
    int i = from;
    while (i < size && !IsMaskedDigitPlace(i))
        ++i;
    if (i >= size)
        return -1;
    BlankMaskedPlaces(text, from, to);
    text[static_cast<std::size_t>(i)] = digit;
    ++i;
    while (i < size && !IsMaskedDigitPlace(i))
        ++i;
    return i;
}

int EraseMaskedBackward(std::string& text, int from, int to)
{
    Clamp(text, from, to);
    if (from < to) {
        BlankMaskedPlaces(text, from, to);
        return from;
    }
    int i = from - 1;
    while (i >= 0 && !IsMaskedDigitPlace(i))
        --i;
    if (i < 0)
        return 0;
    text[static_cast<std::size_t>(i)] = '_';
    return i;
}

int EraseMaskedForward(std::string& text, int from, int to)
{
    Clamp(text, from, to);
    if (from < to) {
        BlankMaskedPlaces(text, from, to);
        return from;
    }
    if (IsMaskedDigitPlace(from) && from < static_cast<int>(text.size()))
        text[static_cast<std::size_t>(from)] = '_';
    return from;
}

void ReadMaskedTime(const std::string& text, int& hour, int& minute, int& second, int& milliseconds)
{
    int digits[9] = {};
    int n = 0;
    for (int i = 0; i < static_cast<int>(text.size()) && n < 9; ++i) {
        if (!IsMaskedDigitPlace(i))
            continue;
        const char c = text[static_cast<std::size_t>(i)];
        digits[n++] = c >= '0' && c <= '9' ? c - '0' : 0;
    }
    hour = digits[0] * 10 + digits[1];
    minute = digits[2] * 10 + digits[3];
    second = digits[4] * 10 + digits[5];
    milliseconds = digits[6] * 100 + digits[7] * 10 + digits[8];
}
