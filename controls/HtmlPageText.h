#pragma once
// What the HTML control does with the text of its page apart from drawing it: finding text
// with or without case and as whole words, the word a double-click selects, and the text of a
// selection as it is copied. No toolkit here: tested without windows.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace pagetext {

// The character in lower case, by the tables of the UTF-8 locale: the program keeps the "C"
// locale, whose wide-character functions know only ASCII (which stays where the system lacks
// the UTF-8 locale).
wchar_t FoldCase(wchar_t c);
// A letter or digit of any script, or '_'.
bool IsWordChar(wchar_t c);

// Where what stands in text: going down, the first place at or after from; going up, the last
// that begins before from. Compared with or without case; a whole word has no word character
// on either side. npos when there is none, or what is empty or longer than the text.
std::size_t Find(std::wstring_view text, std::wstring_view what, bool matchCase, bool wholeWord, bool down,
                 std::size_t from);

// The run of word characters that holds the character at offset, as [first, second); an empty
// range at offset when that character is none (or offset is past the text).
std::pair<std::size_t, std::size_t> WordAt(std::wstring_view text, std::size_t offset);

// The stretch [begin, end) of the text as the control copies it: UTF-8, no-break spaces as
// blanks.
std::string CopyText(std::wstring_view text, std::size_t begin, std::size_t end);

} // namespace pagetext
