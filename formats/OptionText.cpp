/*
 * Turns option texts into values and back, with one table serving both the reading and the showing
 * of line ends.
 */
#include "formats/OptionText.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <climits>

const char* const kLineEndingChoices[3] = {"Windows(CR LF)", "Unix(LF)", "Macintosh(CR)"};

const char* LineEndingChoiceText(int k)
{
    return k >= 0 && k < 3 ? kLineEndingChoices[k] : "Unknown";
}

void SetLineEnding(const char* text, int& choice, char& lineEnd)
{
    for (int k = 0; k < 3; ++k) {
        // A null text compares as empty, so it matches no choice and leaves both outputs alone.
        if (EqualsNoCase(text ? text : "", kLineEndingChoices[k])) {
            choice = k;
            lineEnd = k == 2 ? '\r' : '\n';
        }
    }
}

int ParseLeadingInt(const char* text)
{
    if (!text)
        return 0;
    // Decimal digits with an optional sign after white space; locale-independent.
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long long value = 0;
    // Held at INT_MAX + 1, so more digits cannot overflow, yet "-2147483648" stays exact; the
    // clamp below lowers a positive 2147483648 to 2147483647.
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min<long long>(value * 10 + (*p - '0'), static_cast<long long>(INT_MAX) + 1);
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool EqualsNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    // At least one text has ended: "Unix" against "Unix(LF)" compares null with '(' and differs.
    return *a == *b;
}
