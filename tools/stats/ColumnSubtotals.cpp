#include "tools/stats/ColumnSubtotals.h"

#include "core/Formatting.h"

#include <sstream>

namespace {

std::optional<std::string_view> Capture(const boost::regex& expression, std::string_view text,
                                        boost::match_results<std::string_view::const_iterator>& match)
{
    if (!boost::regex_search(text.begin(), text.end(), match, expression) || match.size() != 2)
        return std::nullopt;
    if (!match[1].matched)
        return std::string_view();
    // By offset: an empty capture at the very end has no character to take the address of.
    return text.substr(static_cast<std::size_t>(match[1].first - text.begin()),
                       static_cast<std::size_t>(match[1].length()));
}

} // namespace

std::optional<std::string_view> CaptureSingleGroup(const boost::regex& expression, std::string_view text)
{
    boost::match_results<std::string_view::const_iterator> match;
    return Capture(expression, text, match);
}

GroupCapture::GroupCapture(const boost::regex& expression) : expression_(expression)
{
    prefilter_.Build(expression.str(), true);
    // The fast search answers group 1, so only for an expression with exactly that group.
    if (expression.mark_count() != 1 || !simple_.Build(expression))
        simple_ = SimplePattern();
}

std::optional<std::string_view> GroupCapture::operator()(std::string_view text)
{
    if (text.size() <= 0xFFFFFFFFu && !prefilter_.MayMatch(text.data(), unsigned(text.size())))
        return std::nullopt;
    return Capture(expression_, text, match_);
}

std::optional<std::string_view> GroupCapture::operator()(const char* text)
{
    if (!simple_.Usable())
        return (*this)(std::string_view(text));
    std::string_view group;
    if (!simple_.Search(text, group))
        return std::nullopt;
    return group;
}

namespace {

bool CountValue(SubtotalTable& table, const std::optional<std::string_view>& value, std::uint32_t entry)
{
    if (!value)
        return false;
    if (const auto it = table.find(*value); it != table.end())
        ++it->second.count;
    else
        table.emplace(std::string(*value), SubtotalRecord{1, entry});
    return true;
}

bool AccumulateValue(StatisticsAccumulator& acc, const std::optional<std::string_view>& value, NumberType type)
{
    if (!value)
        return false;
    if (acc.IsReal())
        acc.AddReal(ConvertCapturedReal(*value));
    else
        acc.AddInteger(ConvertCapturedInteger(*value, type));
    return true;
}

} // namespace

bool CountSubtotal(SubtotalTable& table, GroupCapture& capture, std::string_view text, std::uint32_t entry)
{
    return CountValue(table, capture(text), entry);
}

bool CountSubtotal(SubtotalTable& table, GroupCapture& capture, const char* text, std::uint32_t entry)
{
    return CountValue(table, capture(text), entry);
}

bool AccumulateCaptured(StatisticsAccumulator& acc, GroupCapture& capture, std::string_view text, NumberType type)
{
    return AccumulateValue(acc, capture(text), type);
}

bool AccumulateCaptured(StatisticsAccumulator& acc, GroupCapture& capture, const char* text, NumberType type)
{
    return AccumulateValue(acc, capture(text), type);
}

std::uint64_t SubtotalTotal(const SubtotalTable& table)
{
    std::uint64_t total = 0;
    for (const auto& [value, record] : table)
        total += record.count;
    return total;
}

std::string SubtotalPercent(std::uint32_t count, std::uint64_t total, int decimals)
{
    std::ostringstream os;
    WriteRealThousands(static_cast<double>(count) * 100 / static_cast<double>(total), os, decimals);
    return os.str();
}

std::string SubtotalTip(std::string_view value, std::uint32_t count, std::uint64_t total)
{
    std::ostringstream os;
    os << "Data Value:  " << value << "\nCount:  " << GroupedInt128(count)
       << "\n% of Total:  " << SubtotalPercent(count, total, 2);
    return os.str();
}
