#pragma once
// Subtotals of a column: how often each distinct captured value occurs and the first entry that
// held it; the capture shared with the numeric statistics; the data table's texts.

#include "tools/stats/NumericStatistics.h"

#include "filterlang/RegexPrefilter.h"
#include "tools/SimplePattern.h"

#include <boost/regex.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The text of the expression's only capture group at its first match; nothing when there is no
// match or the expression has no group or more than one (empty when the group took no part).
std::optional<std::string_view> CaptureSingleGroup(const boost::regex& expression, std::string_view text);

// The same capture over many texts: a text without the literals every match needs is passed
// over without running the expression, and the match storage is kept between texts. A column's
// text, which ends at its NUL, is searched without the engine where the expression's shape
// allows. The expression must outlive it.
class GroupCapture {
public:
    explicit GroupCapture(const boost::regex& expression);
    std::optional<std::string_view> operator()(std::string_view text);
    std::optional<std::string_view> operator()(const char* text);

private:
    const boost::regex& expression_;
    bel::impl::RegexPrefilter prefilter_;
    SimplePattern simple_;
    boost::match_results<std::string_view::const_iterator> match_;
};

struct SubtotalRecord {
    std::uint32_t count = 0;
    std::uint32_t firstEntry = 0;
};

// Ordered by plain byte-wise comparison of the values; looked up by view.
using SubtotalTable = std::map<std::string, SubtotalRecord, std::less<>>;

// Counts a row's captured value; a new value keeps the row's entry number. False when the row
// counts nothing.
bool CountSubtotal(SubtotalTable& table, GroupCapture& capture, std::string_view text, std::uint32_t entry);
bool CountSubtotal(SubtotalTable& table, GroupCapture& capture, const char* text, std::uint32_t entry);

// Adds a row's captured number to the statistics. False when the row counts nothing.
bool AccumulateCaptured(StatisticsAccumulator& acc, GroupCapture& capture, std::string_view text, NumberType type);
bool AccumulateCaptured(StatisticsAccumulator& acc, GroupCapture& capture, const char* text, NumberType type);

// Sum of all counts.
std::uint64_t SubtotalTotal(const SubtotalTable& table);
// count * 100 / total with the given number of decimals, grouped.
std::string SubtotalPercent(std::uint32_t count, std::uint64_t total, int decimals);
// The chart's tip of a table row.
std::string SubtotalTip(std::string_view value, std::uint32_t count, std::uint64_t total);
