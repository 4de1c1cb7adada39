/*
 * Searches and cuts up a page's text by offsets into a wide string. Find compares through FoldCase
 * when case does not matter and checks word limits with IsWordChar, which WordAt also uses, so
 * whole-word search and double-click agree on what a word is. CopyText turns a chosen range into
 * UTF-8.
 */
#include "controls/HtmlPageText.h"

#include "core/TextConversion.h"

#include <algorithm>
#include <cwctype>

#include <locale.h>
#include <wctype.h>

namespace pagetext {

namespace {

locale_t UnicodeLocale()
{
    // Made at first use and kept for the life of the program; null when the system lacks the
    // locale, and the callers then use the std functions.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

wchar_t FoldCase(wchar_t c)
{
    const locale_t locale = UnicodeLocale();
    const auto wide = static_cast<wint_t>(c);
    return static_cast<wchar_t>(locale ? towlower_l(wide, locale) : std::towlower(wide));
}

bool IsWordChar(wchar_t c)
{
    const locale_t locale = UnicodeLocale();
    const auto wide = static_cast<wint_t>(c);
    return (locale ? iswalnum_l(wide, locale) : std::iswalnum(wide)) || c == L'_';
}

std::size_t Find(std::wstring_view text, std::wstring_view what, bool matchCase, bool wholeWord, bool down,
                 std::size_t from)
{
    if (what.empty() || what.size() > text.size())
        return std::wstring_view::npos;
    const auto same = [matchCase](wchar_t a, wchar_t b) { return matchCase ? a == b : FoldCase(a) == FoldCase(b); };
    const auto matchesAt = [&](std::size_t at) {
        for (std::size_t k = 0; k < what.size(); ++k)
            if (!same(text[at + k], what[k]))
                return false;
        if (!wholeWord)
            return true;
        const bool before = at > 0 && IsWordChar(text[at - 1]);
        const bool after = at + what.size() < text.size() && IsWordChar(text[at + what.size()]);
        return !before && !after;
    };
    const std::size_t last = text.size() - what.size();
    if (down) {
        for (std::size_t at = from; at <= last; ++at)
            if (matchesAt(at))
                return at;
    } else {
        // With a text of 5 and a what of 2, last is 3: a from of 9 is cut to 4 and the first place
        // tried is 3, while a from of 0 tries none.
        for (std::size_t at = std::min(from, last + 1); at-- > 0;)
            if (matchesAt(at))
                return at;
    }
    return std::wstring_view::npos;
}

std::pair<std::size_t, std::size_t> WordAt(std::wstring_view text, std::size_t offset)
{
    if (offset >= text.size() || !IsWordChar(text[offset]))
        return {offset, offset};
    std::size_t begin = offset;
    std::size_t end = offset;
    while (begin > 0 && IsWordChar(text[begin - 1]))
        --begin;
    while (end < text.size() && IsWordChar(text[end]))
        ++end;
    return {begin, end};
}

std::string CopyText(std::wstring_view text, std::size_t begin, std::size_t end)
{
    begin = std::min(begin, text.size());
    // Both ends are cut to the text's size, so substr cannot throw, and an end before begin gives
    // an empty copy.
    std::wstring copy(text.substr(begin, std::max(begin, std::min(end, text.size())) - begin));
    std::replace(copy.begin(), copy.end(), L'\xA0', L' ');
    return WideToUtf8(copy);
}

} // namespace pagetext
