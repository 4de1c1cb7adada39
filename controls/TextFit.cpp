/*
 * Cuts, wraps and normalises text, judging widths only through the caller's measuring function.
 * WrapText first unifies line breaks, then breaks each paragraph into lines at blanks, and lets
 * EllipsizeEnd cut whatever is still too wide. The functions keep no state between calls.
 */
#include "controls/TextFit.h"

#include <algorithm>

namespace {

const std::wstring Ellipsis = L"...";

std::wstring TrimRight(std::wstring s)
{
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
    return s;
}

} // namespace

// The search relies on a longer prefix never measuring less than a shorter one. If even "..." is
// too wide it is returned all the same, so the result can exceed the width.
std::wstring EllipsizeEnd(const std::wstring& text, int width, const TextMeasure& measure)
{
    if (measure(text) <= width)
        return text;
    // The longest prefix that fits with the ellipsis: binary search over its length.
    std::size_t lo = 0;
    std::size_t hi = text.size();
    while (lo < hi) {
        // Rounded up so that mid is above lo: with lo 3 and hi 4 it is 4. Rounded down it would be
        // 3, and lo = mid would loop forever.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (measure(text.substr(0, mid) + Ellipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.substr(0, lo) + Ellipsis;
}

std::vector<std::wstring> WrapText(const std::wstring& text, int width, int maxLines, const TextMeasure& measure)
{
    // At least one line is produced, even for a maxLines of 0 or less.
    maxLines = std::max(maxLines, 1);
    // Each line with where it starts and where its paragraph ends, so that the last line shown
    // can take the rest of its paragraph.
    struct Line {
        std::wstring text;
        std::size_t start;
        std::size_t paragraphEnd;
    };
    std::vector<Line> lines;
    const std::wstring normal = NormaliseLineBreaks(text);
    std::size_t paragraphStart = 0;
    // The "<=" gives an empty text one empty line, and a text ending in a break an empty last
    // line.
    while (paragraphStart <= normal.size()) {
        std::size_t paragraphEnd = normal.find(L'\n', paragraphStart);
        if (paragraphEnd == std::wstring::npos)
            paragraphEnd = normal.size();
        std::wstring line;
        std::size_t lineStart = paragraphStart;
        std::size_t pos = paragraphStart;
        bool any = false;
        while (pos < paragraphEnd) {
            std::size_t wordEnd = normal.find(L' ', pos);
            if (wordEnd == std::wstring::npos || wordEnd > paragraphEnd)
                wordEnd = paragraphEnd;
            const std::wstring word = normal.substr(pos, wordEnd - pos);
            // The flag is tested and not line.empty(), because two blanks in a row give an empty
            // word that still counts.
            const std::wstring candidate = any ? line + L" " + word : word;
            // A paragraph's first word is taken whatever its width and cut later by EllipsizeEnd.
            // Blanks at the end are not measured, so they cause no wrap.
            if (!any || measure(TrimRight(candidate)) <= width) {
                if (!any)
                    lineStart = pos;
                line = candidate;
                any = true;
            } else {
                lines.push_back({TrimRight(line), lineStart, paragraphEnd});
                line = word;
                lineStart = pos;
            }
            pos = wordEnd + 1;
        }
        lines.push_back({TrimRight(line), lineStart, paragraphEnd});
        paragraphStart = paragraphEnd + 1;
    }

    std::vector<std::wstring> result;
    const std::size_t keep = std::min(lines.size(), static_cast<std::size_t>(maxLines));
    for (std::size_t i = 0; i < keep; ++i) {
        if (i + 1 == keep && keep < lines.size()) {
            // The last line that fits takes the rest of its paragraph, cut with an ellipsis.
            const std::wstring rest = TrimRight(normal.substr(lines[i].start, lines[i].paragraphEnd - lines[i].start));
            std::wstring fitted = EllipsizeEnd(rest, width, measure);
            // The rest may fit although later paragraphs are dropped. Adding the ellipsis then
            // marks the cut: "a\nb" in one line gives "a...", if that fits.
            if (fitted == rest)
                fitted = EllipsizeEnd(rest + Ellipsis, width, measure);
            result.push_back(fitted);
        } else {
            result.push_back(EllipsizeEnd(lines[i].text, width, measure));
        }
    }
    return result;
}

std::wstring ExpandTabs(const std::wstring& text, int tabSize)
{
    if (text.find(L'\t') == std::wstring::npos)
        return text;
    std::wstring out;
    std::size_t column = 0;
    for (wchar_t c : text) {
        if (c == L'\t') {
            // With a size of 8, a tab after "ab" gives 6 blanks, and one already on a tab stop
            // gives 8.
            const std::size_t n = static_cast<std::size_t>(tabSize) - column % static_cast<std::size_t>(tabSize);
            out.append(n, L' ');
            column += n;
        } else {
            out += c;
            column = c == L'\n' ? 0 : column + 1;
        }
    }
    return out;
}

std::wstring NormaliseLineBreaks(const std::wstring& text)
{
    if (text.find(L'\r') == std::wstring::npos)
        return text;
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r') {
            out += L'\n';
            // Skips the second half of a "\r\n" pair, so the pair gives one break and not two.
            if (i + 1 < text.size() && text[i + 1] == L'\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
