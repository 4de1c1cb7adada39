// The masked time box of Go To Time: digits fill the places of the template from the caret or
// from the start of a selection, skipping the separators; Backspace and Delete open places.

#include "view/data/MaskedTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char Backspace = '\b';
constexpr char Delete = 0x7F;

struct KeyCase {
    const char* what;
    const char* text;
    int from;
    int to;
    char key;
    const char* expected;
    int caret;
};

int Press(std::string& text, int from, int to, char key)
{
    if (key == Backspace)
        return EraseMaskedBackward(text, from, to);
    if (key == Delete)
        return EraseMaskedForward(text, from, to);
    return TypeMaskedDigit(text, from, to, key);
}

TEST(MaskedTime, KeysOnTheCaretAndOnASelection)
{
    const KeyCase cases[] = {
        {"a digit over the preset", "10:00:02.000", 0, 0, '2', "20:00:02.000", 1},
        {"the caret skips the separator after a place", "10:00:02.000", 1, 1, '3', "13:00:02.000", 3},
        {"a digit at a separator goes to the next place", "10:00:02.000", 2, 2, '4', "10:40:02.000", 4},
        {"the last place", "10:00:02.000", 11, 11, '7', "10:00:02.007", 12},
        {"no place left", "10:00:02.000", 12, 12, '7', "10:00:02.000", -1},
        {"typed over all: the first place, the rest open", "10:00:02.000", 0, 12, '1', "1_:__:__.___", 1},
        {"typed over the minutes", "10:07:31.000", 3, 5, '4', "10:4_:31.000", 4},
        {"typed over a selection from a separator", "10:07:31.000", 5, 8, '9', "10:07:9_.000", 7},
        {"a selection's ends in either order", "10:07:31.000", 5, 3, '4', "10:4_:31.000", 4},
        {"typed over a selection of separators only", "10:07:31.000", 8, 9, '5', "10:07:31.500", 10},
        {"Backspace opens the place in front", "10:07:31.000", 3, 3, Backspace, "1_:07:31.000", 1},
        {"Backspace at the start", "10:07:31.000", 0, 0, Backspace, "10:07:31.000", 0},
        {"Backspace over a selection", "10:07:31.000", 4, 10, Backspace, "10:0_:__._00", 4},
        {"Backspace over all", "10:07:31.000", 0, 12, Backspace, "__:__:__.___", 0},
        {"Delete opens the place at the caret", "10:07:31.000", 4, 4, Delete, "10:0_:31.000", 4},
        {"Delete at a separator", "10:07:31.000", 5, 5, Delete, "10:07:31.000", 5},
        {"Delete at the end", "10:07:31.000", 12, 12, Delete, "10:07:31.000", 12},
        {"Delete over a selection", "10:07:31.000", 3, 5, Delete, "10:__:31.000", 3},
        {"ends beyond the text are clamped", "10:07:31.000", -3, 40, Delete, "__:__:__.___", 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        EXPECT_EQ(Press(text, c.from, c.to, c.key), c.caret);
        EXPECT_EQ(text, c.expected);
    }
}

// Characters as the box takes them one after another: digits and the two erasing keys act,
// anything else is left out; the first acts on the selection given.
std::string Type(std::string text, int from, int to, const std::string& keys)
{
    for (char key : keys) {
        const bool acts = (key >= '0' && key <= '9') || key == Backspace || key == Delete;
        if (!acts)
            continue;
        const int caret = Press(text, from, to, key);
        if (caret >= 0)
            from = to = caret;
    }
    return text;
}

TEST(MaskedTime, TypingAWholeTimeOverTheSelectedBox)
{
    EXPECT_EQ(Type("10:00:02.000", 0, 12, "10:07:31.000"), "10:07:31.000");
    // Without the separators, and over the preset with no selection.
    EXPECT_EQ(Type("10:00:02.000", 0, 12, "100731000"), "10:07:31.000");
    EXPECT_EQ(Type("10:00:02.000", 0, 0, "100731000"), "10:07:31.000");
    // Over the seconds only; more digits than places are left out at the end.
    EXPECT_EQ(Type("10:00:02.000", 6, 8, "45"), "10:00:45.000");
    EXPECT_EQ(Type("10:00:02.000", 9, 12, "12345"), "10:00:02.123");
    EXPECT_EQ(Type("10:07:31.000", 6, 12, std::string(1, Backspace) + "59"), "10:07:59.___");
}

TEST(MaskedTime, ReadingAndWritingTheNineDigits)
{
    EXPECT_EQ(FormatMaskedTime(13, 5, 7, 45), "13:05:07.045");
    EXPECT_EQ(FormatMaskedTime(0, 0, 0, 0), "00:00:00.000");
    struct {
        const char* text;
        int hour, minute, second, milliseconds;
    } const cases[] = {
        {"10:07:31.000", 10, 7, 31, 0},
        {"23:59:59.999", 23, 59, 59, 999},
        // Open places read as 0.
        {"1_:_7:__.3__", 10, 7, 0, 300},
        {TimeTemplate, 0, 0, 0, 0},
        // A short text gives what it has; the rest reads as 0.
        {"12:3", 12, 30, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int hour = -1;
        int minute = -1;
        int second = -1;
        int milliseconds = -1;
        ReadMaskedTime(c.text, hour, minute, second, milliseconds);
        EXPECT_EQ(hour, c.hour);
        EXPECT_EQ(minute, c.minute);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(milliseconds, c.milliseconds);
    }
}

} // namespace
