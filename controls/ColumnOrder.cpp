/*
 * Converts column layouts between text and vectors and rearranges column orders. An order is a
 * comma-separated list of entries such as "Name(120)", so a comma always ends an entry, while
 * brackets may be part of a name. In the vectors, a position holds a column index, and hidden
 * columns are gathered in a block at the front. MoveColumnToHiddenBlock returns the position that
 * MoveColumnOutOfHiddenBlock later takes to put the column back.
 */
#include "controls/ColumnOrder.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>

namespace {

// Calls f for every non-empty ","-separated token.
template <typename F>
void ForEachToken(std::string_view text, F&& f)
{
    std::size_t start = 0;
    // The comparison includes the end, where one more pass finds an empty token and stops. "a,,b"
    // gives a and b.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            comma = text.size();
        if (comma > start)
            f(text.substr(start, comma - start));
        start = comma + 1;
    }
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads a decimal integer at the start of text; reports whether any digit was read.
int ReadDecimal(std::string_view text, bool& anyDigit)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    anyDigit = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        anyDigit = true;
        // Once the value is past the int range it stops growing but the digits are still consumed,
        // so long input cannot overflow. The clamp then returns INT_MAX or INT_MIN.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

int ReadDecimal(std::string_view text)
{
    // Reading stops at the first character that is no digit: "12px" gives 12, and text without a
    // leading number gives 0.
    bool anyDigit = false;
    return ReadDecimal(text, anyDigit);
}

void ParseColumnOrder(const char* text, std::vector<std::string>& names, std::vector<int>& widths)
{
    widths.clear();
    if (!text)
        return;
    ForEachToken(text, [&](std::string_view token) {
        std::size_t search = 0;
        // Looks for the first bracket pair that holds a number other than 0; pairs before it
        // belong to the name. In "Size (KB)(80)" the pair "(KB)" reads as 0, so the search goes on
        // and yields "Size (KB)" with 80. An entry with no such pair is kept whole and gets
        // MissingColumnWidth.
        for (;;) {
            const std::size_t open = token.find('(', search);
            const std::size_t close = open == std::string_view::npos ? open : token.find(')', open + 1);
            if (close == std::string_view::npos) {
                names.emplace_back(token);
                widths.push_back(MissingColumnWidth);
                return;
            }
            const int width = ReadDecimal(token.substr(open + 1, close - open - 1));
            if (width != 0) {
                names.emplace_back(token.substr(0, open));
                // Every width can be negated (hidden and shown), also a saturated one.
                widths.push_back(std::max(width, -INT_MAX));
                return;
            }
            search = close + 1;
        }
    });
}

std::string_view ColumnEntryName(std::string_view text)
{
    // Cuts at the last bracket, so "Size (KB)(80)" gives "Size (KB)", but "Size (KB)" without a
    // width gives "Size ". Two texts therefore compare reliably only if both carry a width or both
    // do not.
    const std::size_t open = text.rfind('(');
    return open == std::string_view::npos ? text : text.substr(0, open);
}

bool ColumnNamesMatch(std::string_view a, std::string_view b)
{
    return ColumnEntryName(a) == ColumnEntryName(b);
}

std::string FormatColumnOrderEntry(std::string_view name, int width)
{
    std::string entry(name);
    entry += '(';
    entry += std::to_string(width);
    entry += ')';
    return entry;
}

// Keeps columns that only the previous order knows, placing each one after the column it followed.
// Entries A(50), B(60) with previous "A(40),X(30),B(60)" become A(50), X(30), B(60): where both
// know a column, the width in entries wins.
std::vector<std::string> MergeColumnOrder(std::vector<std::string> entries, std::string_view previous)
{
    std::size_t insertion = 0;
    ForEachToken(previous, [&](std::string_view old) {
        const auto match = std::find_if(entries.begin(), entries.end(),
                                        [&](const std::string& entry) { return ColumnNamesMatch(entry, old); });
        if (match != entries.end()) {
            insertion = static_cast<std::size_t>(match - entries.begin());
            return;
        }
        const std::size_t at = entries.empty() ? 0 : std::min(insertion + 1, entries.size());
        entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::string(old));
        // The next unknown column goes after this one, so a run of them keeps its order.
        insertion = at;
    });
    return entries;
}

std::string JoinColumnOrder(const std::vector<std::string>& entries)
{
    std::string text;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += ',';
        text += entries[i];
    }
    return text;
}

std::vector<int> ColumnOrderFromText(const std::vector<std::string>& headerTexts, std::string_view text)
{
    // With two equal header texts the later column wins the name.
    std::map<std::string, int, std::less<>> byName;
    for (std::size_t i = 0; i < headerTexts.size(); ++i)
        byName[headerTexts[i]] = static_cast<int>(i);

    std::vector<int> order;
    std::vector<bool> placed(headerTexts.size(), false);
    // Unknown names are skipped. With headers A, B, C, the text "C(50),X(10),A(20)" places columns
    // 2 and 0, and the loop below adds 1.
    ForEachToken(text, [&](std::string_view entry) {
        const auto found = byName.find(ColumnEntryName(entry));
        if (found == byName.end())
            return;
        order.push_back(found->second);
        placed[static_cast<std::size_t>(found->second)] = true;
        // Once used, a name is removed, so a repeated entry cannot place its column twice.
        byName.erase(found);
    });
    // Every other column follows in index order, also the earlier one of two equal names,
    // so that the order always holds each column once.
    for (std::size_t i = 0; i < headerTexts.size(); ++i) {
        if (!placed[i])
            order.push_back(static_cast<int>(i));
    }
    return order;
}

std::string FormatColumnWidths(const std::vector<int>& widths)
{
    std::string text;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i > 0)
            text += ',';
        text += std::to_string(widths[i]);
    }
    return text;
}

// Tells whether saved texts belong to these columns: the order must name each header exactly once,
// and the widths must be as many as the headers. An empty text fits any header.
bool ColumnLayoutFits(const std::vector<std::string>& headerTexts, std::string_view order, std::string_view widths)
{
    if (!order.empty()) {
        std::vector<std::string> names;
        std::vector<int> orderWidths;
        ParseColumnOrder(std::string(order).c_str(), names, orderWidths);
        if (names.size() != headerTexts.size())
            return false;
        std::vector<bool> named(headerTexts.size(), false);
        for (const std::string& name : names) {
            std::size_t i = 0;
            // Headers already matched are passed over, so two columns with equal names need two
            // entries.
            while (i < headerTexts.size() && (named[i] || !ColumnNamesMatch(name, headerTexts[i])))
                ++i;
            if (i == headerTexts.size())
                return false;
            named[i] = true;
        }
    }
    return widths.empty() || ParseColumnWidths(widths).size() == headerTexts.size();
}

std::vector<int> ParseColumnWidths(std::string_view text)
{
    std::vector<int> widths;
    ForEachToken(text, [&](std::string_view token) { widths.push_back(ReadDecimal(token)); });
    return widths;
}

int FirstVisiblePosition(const std::vector<int>& order, const std::vector<bool>& visible)
{
    for (std::size_t position = 0; position < order.size(); ++position) {
        const int column = order[position];
        // A column without a record counts as visible.
        if (column < 0 || static_cast<std::size_t>(column) >= visible.size() ||
            visible[static_cast<std::size_t>(column)])
            return static_cast<int>(position);
    }
    // With every column hidden the result is one past the last position.
    return static_cast<int>(order.size());
}

int MoveColumnToHiddenBlock(std::vector<int>& order, int column)
{
    const auto found = std::find(order.begin(), order.end(), column);
    if (found == order.end())
        return -1;
    // The position is taken before erase makes the iterator invalid. Hiding column 2 in {0, 1, 2}
    // gives {2, 0, 1} and returns 2; a column not in the order gives -1.
    const int position = static_cast<int>(found - order.begin());
    order.erase(found);
    order.insert(order.begin(), column);
    return position;
}

void MoveColumnOutOfHiddenBlock(std::vector<int>& order, int column, int savedPosition, int firstVisible)
{
    const auto found = std::find(order.begin(), order.end(), column);
    if (found == order.end())
        return;
    order.erase(found);
    const int left = static_cast<int>(order.size());
    // firstVisible was counted with the column still in the hidden block, hence the - 1 after its
    // removal. Column 2 in {2, 0, 1}, saved at 2, returns to {0, 1, 2}. Column 3 in {3, 2, 0, 1},
    // saved at 0 with firstVisible 2, goes to 1, behind the still hidden 2.
    const int position = std::clamp(std::max(std::min(savedPosition, left), firstVisible - 1), 0, left);
    order.insert(order.begin() + position, column);
}

void MoveColumnInOrder(std::vector<int>& order, int column, int position)
{
    const auto found = std::find(order.begin(), order.end(), column);
    if (found == order.end())
        return;
    order.erase(found);
    // The position counts in the order without the column: moving 0 to position 2 in {0, 1, 2, 3}
    // gives {1, 2, 0, 3}. Positions out of range go to the nearer end.
    position = std::clamp(position, 0, static_cast<int>(order.size()));
    order.insert(order.begin() + position, column);
}
