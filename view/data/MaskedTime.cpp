/*
 * Keeps the text of a time box in its fixed 12-character template while it is typed in, erased,
 * pasted over or changed by the toolkit. The editing functions overwrite places instead of
 * inserting or removing characters, so the separators stay put. Opening places and typing one
 * digit are the base steps to which pasted text and toolkit edits are reduced.
 */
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
    // The remainders hold non-negative parts to two or three digits, so the result keeps the
    // template's length.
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
    // Opening comes after the search, so a failed call leaves the text alone, and before the
    // write, since place i may lie in the selection and would be opened again.
    BlankMaskedPlaces(text, from, to);
    text[static_cast<std::size_t>(i)] = digit;
    ++i;
    // A digit typed at 1 moves the caret past the colon at 2 to 3; after the last place it is 12,
    // where a further digit finds no place.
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
    // From caret 3 the colon at 2 is passed and place 1 is opened.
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

int TypeMaskedText(std::string& text, int from, int to, const std::string& typed)
{
    int caret = -1;
    for (char c : typed) {
        if (c < '0' || c > '9')
            continue;
        const int next = TypeMaskedDigit(text, from, to, c);
        if (next < 0)
            break;
        // The selection collapses to the caret, so only the first digit opens it; typing "12:34"
        // at 0 moves the caret through 1, 3, 4 and 6.
        caret = from = to = next;
    }
    return caret;
}

namespace {

// The part of text the toolkit replaced, [start, end), and what it put there.
struct MaskedEdit {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string inserted;
};

MaskedEdit FindMaskedEdit(const std::string& text, int from, int to, const std::string& changed)
{
    Clamp(text, from, to);
    const std::size_t size = text.size();
    // What went out and what came in: the selection replaced when the rest is as it was (the
    // toolkit acts on the selection), else the part between what both texts begin and end with.
    std::size_t start = static_cast<std::size_t>(from);
    std::size_t end = static_cast<std::size_t>(to);
    // The length test comes first: it ensures that changed can hold the kept start and tail, so
    // the unsigned subtraction below cannot wrap. Trying the selection first also settles repeated
    // digits: a 1 put at 0 before "11" would otherwise seem inserted at 2.
    const bool selectionReplaced = changed.size() + (end - start) >= size &&
                                   changed.compare(0, start, text, 0, start) == 0 &&
                                   changed.compare(changed.size() - (size - end), size - end, text, end) == 0;
    if (!selectionReplaced) {
        start = 0;
        const std::size_t shorter = std::min(size, changed.size());
        while (start < shorter && text[start] == changed[start])
            ++start;
        std::size_t tail = 0;
        // The tail may not reach into the matched start. "12:34:__.___" changed to "1:34:__.___"
        // with the caret at 2 gives start 1 and tail 10, so end is 2 and the digit 2 went out.
        while (tail < shorter - start && text[size - 1 - tail] == changed[changed.size() - 1 - tail])
            ++tail;
        end = size - tail;
    }
    return MaskedEdit{start, end, changed.substr(start, changed.size() - (size - end) - start)};
}

} // namespace

int ReconcileMaskedText(std::string& text, int from, int to, const std::string& changed)
{
    if (!IsMaskedTimeText(text))
        text = TimeTemplate;
    const MaskedEdit edit = FindMaskedEdit(text, from, to, changed);
    BlankMaskedPlaces(text, static_cast<int>(edit.start), static_cast<int>(edit.end));
    // A 5 dropped at caret 2 of "12:34:__.___" is typed over the 3 and gives "12:54:__.___" with
    // the caret at 4. When no digit came in, the caret goes to the edit's start.
    const int caret = TypeMaskedText(text, static_cast<int>(edit.start), static_cast<int>(edit.start), edit.inserted);
    return caret >= 0 ? caret : static_cast<int>(edit.start);
}

std::string InsertedMaskedText(const std::string& text, int from, int to, const std::string& changed)
{
    return FindMaskedEdit(IsMaskedTimeText(text) ? text : std::string(TimeTemplate), from, to, changed).inserted;
}

bool IsMaskedTimeText(const std::string& text)
{
    if (static_cast<int>(text.size()) != TimeTemplateLength)
        return false;
    for (int i = 0; i < TimeTemplateLength; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        if (IsMaskedDigitPlace(i) ? !(c == '_' || (c >= '0' && c <= '9')) : c != TimeTemplate[i])
            return false;
    }
    return true;
}

bool ReadMaskedTime(const std::string& text, int& hour, int& minute, int& second, int& milliseconds)
{
    if (!IsMaskedTimeText(text))
        return false;
    int digits[9] = {};
    int n = 0;
    for (int i = 0; i < TimeTemplateLength; ++i) {
        if (!IsMaskedDigitPlace(i))
            continue;
        const char c = text[static_cast<std::size_t>(i)];
        // Digits are combined by place only: "1_" reads as hour 10, and an hour can come back as
        // high as 99.
        digits[n++] = c == '_' ? 0 : c - '0';
    }
    hour = digits[0] * 10 + digits[1];
    minute = digits[2] * 10 + digits[3];
    second = digits[4] * 10 + digits[5];
    milliseconds = digits[6] * 100 + digits[7] * 10 + digits[8];
    return true;
}
