#include "tools/stats/ColumnSubtotals.h"

#include "core/Formatting.h"
#include "tools/TextHashMap.h"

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

SubtotalCounter::SubtotalCounter(SubtotalTable& table) : table_(table), index_(16)
{
    for (auto& record : table_)
        IndexAdd(&record, HashText(record.first));
}

SubtotalRecord& SubtotalCounter::Record(std::string_view value, std::uint32_t entry)
{
    const std::uint64_t hash = HashText(value);
    const std::size_t mask = index_.size() - 1;
    for (std::size_t i = hash & mask; index_[i].record; i = (i + 1) & mask)
        if (index_[i].hash == hash && index_[i].record->first == value)
            return index_[i].record->second;
    auto& record = *table_.emplace(std::string(value), SubtotalRecord{0, entry}).first;
    IndexAdd(&record, hash);
    return record.second;
}

void SubtotalCounter::IndexAdd(SubtotalTable::value_type* record, std::uint64_t hash)
{
    if ((indexCount_ + 1) * 4 > index_.size()) {
        std::vector<IndexSlot> old(index_.size() * 2);
        old.swap(index_);
        indexCount_ = 0;
        for (const IndexSlot& slot : old)
            if (slot.record)
                IndexAdd(slot.record, slot.hash);
    }
    const std::size_t mask = index_.size() - 1;
    std::size_t i = hash & mask;
    while (index_[i].record)
        i = (i + 1) & mask;
    index_[i] = {hash, record};
    ++indexCount_;
}

namespace {

bool CountValue(SubtotalCounter& counter, const std::optional<std::string_view>& value, std::uint32_t entry)
{
    if (!value)
        return false;
    ++counter.Record(*value, entry).count;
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

bool CountSubtotal(SubtotalCounter& counter, GroupCapture& capture, std::string_view text, std::uint32_t entry)
{
    return CountValue(counter, capture(text), entry);
}

bool CountSubtotal(SubtotalCounter& counter, GroupCapture& capture, const char* text, std::uint32_t entry)
{
    return CountValue(counter, capture(text), entry);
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
