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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int hour = -1;
        int minute = -1;
        int second = -1;
        int milliseconds = -1;
        EXPECT_TRUE(ReadMaskedTime(c.text, hour, minute, second, milliseconds));
        EXPECT_EQ(hour, c.hour);
        EXPECT_EQ(minute, c.minute);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(milliseconds, c.milliseconds);
    }
}

// A text that is not the template filled in is never read as a time (what the toolkit made of
// the box after a cut read as 03:04:06.800).
TEST(MaskedTime, TextsThatAreNoTimeAreNotRead)
{
    const char* const texts[] = {
        ":30:45.678",                     // the hours cut out
        "12:3",                           // short
        "",                               //
        "12:30:45.6789",                  // long
        "12-30-45.678",                   // separators moved
        "1a:30:45.678",                   // a letter in a place
        "12:30:4 .678",                   // a blank in a place
        "\xef\xbc\x91\xef\xbc\x92:30:45", // wide digits
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        int hour = -1;
        int minute = -1;
        int second = -1;
        int milliseconds = -1;
        EXPECT_FALSE(ReadMaskedTime(text, hour, minute, second, milliseconds));
        EXPECT_FALSE(IsMaskedTimeText(text));
        EXPECT_EQ(hour, -1);
    }
    EXPECT_TRUE(IsMaskedTimeText("1_:_7:__.3__"));
}

// A paste is taken as the characters typed one after another.
TEST(MaskedTime, APasteIsTakenAsTypedCharacters)
{
    const struct {
        const char* what;
        const char* text;
        int from;
        int to;
        const char* pasted;
        const char* expected;
        int caret;
    } cases[] = {
        {"a whole time over all", "12:30:45.678", 0, 12, "08:15:00.250", "08:15:00.250", 12},
        {"digits alone over all", "12:30:45.678", 0, 12, "081500250", "08:15:00.250", 12},
        {"over the hours", "12:30:45.678", 0, 2, "07", "07:30:45.678", 3},
        {"one digit over the hours opens the other", "12:30:45.678", 0, 2, "7", "7_:30:45.678", 1},
        {"at the caret", "12:30:45.678", 3, 3, "4", "12:40:45.678", 4},
        {"more digits than places", "12:30:45.678", 9, 12, "98765", "12:30:45.987", 12},
        {"letters and blanks are left out", "12:30:45.678", 0, 2, " x0 9y", "09:30:45.678", 3},
        {"no digit: the box and selection stay", "12:30:45.678", 0, 2, "abc", "12:30:45.678", -1},
        {"no place left", "12:30:45.678", 12, 12, "5", "12:30:45.678", -1},
        {"an empty paste", "12:30:45.678", 0, 12, "", "12:30:45.678", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        EXPECT_EQ(TypeMaskedText(text, c.from, c.to, c.pasted), c.caret);
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(IsMaskedTimeText(text));
    }
}

// What the toolkit does to the box on its own (a cut, a delete from its menu, a drop, a paste
// of the primary selection) is put back into the mask: what it took out is opened, what it
// put in is typed there.
TEST(MaskedTime, EditsOfTheToolkitAreTakenBackIntoTheMask)
{
    const struct {
        const char* what;
        const char* text;
        int from;
        int to;
        const char* changed;
        const char* expected;
        int caret;
    } cases[] = {
        {"the hours cut", "12:30:45.678", 0, 2, ":30:45.678", "__:30:45.678", 0},
        {"the minutes deleted", "12:30:45.678", 3, 5, "12::45.678", "12:__:45.678", 3},
        {"all deleted", "12:30:45.678", 0, 12, "", "__:__:__.___", 0},
        {"a selection across a separator", "12:30:45.678", 1, 4, "10:45.678", "1_:_0:45.678", 1},
        {"digits over the hours", "12:30:45.678", 0, 2, "99:30:45.678", "99:30:45.678", 3},
        {"a time dropped over all", "12:30:45.678", 0, 12, "08:15:00.250", "08:15:00.250", 12},
        {"a time put in at the caret", "12:30:45.678", 0, 0, "08:15:00.25012:30:45.678", "08:15:00.250", 12},
        {"one digit put in at the caret", "12:30:45.678", 3, 3, "12:730:45.678", "12:70:45.678", 4},
        {"one digit put in where the text repeats", "11:30:45.678", 1, 1, "121:30:45.678", "12:30:45.678", 3},
        {"letters over the hours open them", "12:30:45.678", 0, 2, "ab:30:45.678", "__:30:45.678", 0},
        {"letters put in at the caret", "12:30:45.678", 5, 5, "12:30xyz:45.678", "12:30:45.678", 5},
        {"an edit away from the selection", "12:30:45.678", 0, 0, "12:30:45", "12:30:45.___", 8},
        {"a box that was not in its mask", "12:3", 0, 0, "12:35", "12:35:__.___", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.text;
        EXPECT_EQ(ReconcileMaskedText(text, c.from, c.to, c.changed), c.caret);
        EXPECT_EQ(text, c.expected);
        EXPECT_TRUE(IsMaskedTimeText(text));
    }
}

} // namespace
