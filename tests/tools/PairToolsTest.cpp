// The pairing of the profiler and of unmatched pairs, checked against a plain scan written
// independently of the stages, over fixed tables of cases and over generated entries.

#include "tools/ToolLoadStage.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolProfileStage.h"
#include "tools/ToolRegex.h"
#include "tools/ToolTestSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

const char* const DefaultBegin = "\\[Enter\\] ([_$a-zA-Z0-9:~]+)";
const char* const DefaultEnd = "\\[Exit\\] ([_$a-zA-Z0-9:~]+)";

template <class Stage>
void RunStage(ToolTestSource& source, Stage& stage)
{
    const std::uint32_t last = source.rows.empty() ? 0xFFFFFFFFu : std::uint32_t(source.rows.size() - 1);
    ToolLoadStage loader(&source, -1, 0, last);
    RunToolStages(source, loader, stage);
}

struct Compiled {
    boost::regex first, second;
    Compiled(const std::string& a, const std::string& b)
    {
        std::string error;
        EXPECT_TRUE(CompileToolRegex(a, first, error)) << error;
        EXPECT_TRUE(CompileToolRegex(b, second, error)) << error;
    }
};

ProfileTable Profile(ToolTestSource& source, int context, const std::string& begin = DefaultBegin,
                     const std::string& end = DefaultEnd)
{
    Compiled re(begin, end);
    ToolProfileStage stage(&source, 0, &re.first, &re.second, context);
    RunStage(source, stage);
    ProfileTable table;
    stage.GetProfileTable(table);
    return table;
}

std::vector<std::uint32_t> Unmatched(ToolTestSource& source, int context, std::uint64_t* firstMatches = nullptr,
                                     const std::string& first = "\\[Enter\\] (\\w*\\:\\:\\w*)",
                                     const std::string& second = "\\[Exit\\] (\\w*\\:\\:\\w*)")
{
    Compiled re(first, second);
    OpenPairs open;
    ToolMatchStage stage(&source, 0, &re.first, &re.second, context, &open);
    RunStage(source, stage);
    if (firstMatches)
        *firstMatches = stage.GetMatchCount();
    return SortedOpenEntries(open);
}

void Add(ToolTestSource& source, const std::string& message, double seconds, const std::string& thread = "")
{
    source.rows.push_back({message, thread, Seconds(seconds), 0});
}

TEST(Profiler, PairsTheOldestOpenBeginAndShowsTheRecordsStatistics)
{
    ToolTestSource source;
    Add(source, "[Enter] Foo", 1);
    Add(source, "[Enter] Foo", 2);
    Add(source, "[Exit] Foo", 4);
    Add(source, "[Exit] Foo", 7);
    const ProfileTable table = Profile(source, -1);
    ASSERT_EQ(table.size(), 1u);
    const ProfileRecord& foo = table.at("Foo");
    const auto texts = ProfileRowTexts("Foo", foo, ProfileTotal(table));
    const std::array<std::string, 8> expected = {"Foo",      "2",        "100.00",   "5.000000",
                                                 "3.000000", "4.000000", "4.000000", "1.000000"};
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(foo.longest.entry, 3u);
    EXPECT_EQ(foo.shortest.entry, 2u);
}

TEST(Profiler, TableOfPairingCases)
{
    struct Case {
        const char* name;
        std::vector<ToolRow> rows;
        int context;
        // identifier -> count, sum in seconds
        std::map<std::string, std::pair<std::uint64_t, double>> expected;
    };
    const std::vector<Case> cases = {
        {"contexts keep pairs apart",
         {{"[Enter] f", "A", Seconds(1)},
          {"[Enter] f", "B", Seconds(2)},
          {"[Exit] f", "B", Seconds(3)},
          {"[Exit] f", "A", Seconds(10)}},
         1,
         {{"f", {2, 1 + 9}}}},
        {"without a context the oldest begin is closed",
         {{"[Enter] f", "A", Seconds(1)},
          {"[Enter] f", "B", Seconds(2)},
          {"[Exit] f", "B", Seconds(3)},
          {"[Exit] f", "A", Seconds(10)}},
         -1,
         {{"f", {2, 2 + 8}}}},
        {"an end before its begin closes it but counts nothing",
         {{"[Enter] g", "", Seconds(5)}, {"[Exit] g", "", Seconds(4)}, {"[Exit] g", "", Seconds(6)}},
         -1,
         {}},
        {"an end without a begin is ignored", {{"[Exit] h", "", Seconds(1)}, {"[Enter] h", "", Seconds(2)}}, -1, {}},
        {"an entry matching both is only a begin",
         {{"[Enter] k [Exit] k", "", Seconds(1)}, {"[Exit] k", "", Seconds(3)}},
         -1,
         {{"k", {1, 2}}}},
        {"identifiers differing in case do not pair",
         {{"[Enter] Foo", "", Seconds(1)}, {"[Exit] foo", "", Seconds(3)}},
         -1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolTestSource source;
        source.rows = c.rows;
        const ProfileTable table = Profile(source, c.context);
        ASSERT_EQ(table.size(), c.expected.size());
        for (const auto& [id, value] : c.expected) {
            ASSERT_TRUE(table.count(id)) << id;
            EXPECT_EQ(table.at(id).count, value.first);
            EXPECT_EQ(table.at(id).sum, Seconds(value.second));
        }
    }
}

TEST(Profiler, ABeginWithoutAGroupGivesTheEmptyIdentifier)
{
    ToolTestSource source;
    Add(source, "open a", 1);
    Add(source, "close b", 2);
    const ProfileTable table = Profile(source, -1, "open", "close");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.begin()->first, "");
    EXPECT_EQ(ProfileRowTexts("", table.begin()->second, 0)[2], "0.00"); // a zero total
}

TEST(Profiler, EqualLongestDurationsKeepTheEarlierPair)
{
    ToolTestSource source;
    Add(source, "[Enter] a", 0);
    Add(source, "[Exit] a", 2); // entry 1
    Add(source, "[Enter] a", 3);
    Add(source, "[Exit] a", 5); // entry 3, same duration
    const ProfileTable table = Profile(source, -1);
    EXPECT_EQ(table.at("a").longest.entry, 1u);
    EXPECT_EQ(table.at("a").shortest.entry, 1u);
}

TEST(Profiler, MedianOfFewDurationsIsTheMiddleOfTheSortedDurations)
{
    // Below five: the middle one sorted, or the mean of the two middle ones cut to whole ticks.
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    const std::vector<std::pair<std::vector<std::uint64_t>, std::uint64_t>> cases = {
        {{Seconds(5)}, Seconds(5)},
        {{Seconds(5), Seconds(1)}, Seconds(3)},
        {{Seconds(5), Seconds(1), Seconds(9)}, Seconds(5)},
        {{Seconds(5), Seconds(1), Seconds(9), Seconds(2)}, Seconds(3.5)},
        {{1, 2}, 1},
        {{top, top - 2}, top - 1},
        {{top - 2, top - 3}, top - 3},
    };
    for (const auto& [durations, median] : cases) {
        ProfileRecord record(0);
        for (std::uint64_t d : durations)
            record.Add(d, 0);
        EXPECT_EQ(record.Median(), median) << durations.size() << " durations";
    }
}

// Independent statistics of many pairs: average and population deviation exactly, the
// estimated median near the true one.
TEST(Profiler, RecordStatisticsAgreeWithAPlainComputation)
{
    std::mt19937 random(11);
    std::vector<std::uint64_t> durations;
    ProfileRecord record(0);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t d = 1000 + random() % 1000000;
        durations.push_back(d);
        record.Add(d, std::uint32_t(i));
    }
    double sum = 0;
    for (auto d : durations)
        sum += double(d);
    const double mean = sum / double(durations.size());
    double squares = 0;
    for (auto d : durations)
        squares += (double(d) - mean) * (double(d) - mean);
    EXPECT_EQ(record.Average(), std::uint64_t(mean));
    EXPECT_NEAR(double(record.StdDev()), std::sqrt(squares / double(durations.size())), 2.0);
    std::sort(durations.begin(), durations.end());
    EXPECT_NEAR(double(record.Median()), double(durations[durations.size() / 2]), 30000.0);
    EXPECT_EQ(record.maximum, durations.back());
    EXPECT_EQ(record.minimum, durations.front());
}

TEST(UnmatchedPairs, TableOfCases)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> rows; // message, thread
        int context;
        std::vector<std::uint32_t> open;
        std::uint64_t firstMatches;
    };
    const std::vector<Case> cases = {
        {"two firsts and one second: the later stays open",
         {{"[Enter] a::b", ""}, {"[Enter] a::b", ""}, {"[Exit] a::b", ""}},
         -1,
         {1},
         2},
        {"a second whose key is not open changes nothing", {{"[Exit] a::b", ""}, {"[Enter] a::b", ""}}, -1, {1}, 1},
        {"keys differing in case do not pair", {{"[Enter] A::b", ""}, {"[Exit] a::b", ""}}, -1, {0}, 1},
        {"a different context does not pair",
         {{"[Enter] a::b", "T1"}, {"[Exit] a::b", "T2"}, {"[Exit] a::b", "T1"}, {"[Enter] a::b", "T2"}},
         1,
         {3},
         2},
        {"everything closed", {{"[Enter] x::y", ""}, {"[Exit] x::y", ""}}, -1, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolTestSource source;
        for (const auto& [message, thread] : c.rows)
            Add(source, message, 0, thread);
        std::uint64_t firstMatches = 0;
        EXPECT_EQ(Unmatched(source, c.context, &firstMatches), c.open);
        EXPECT_EQ(firstMatches, c.firstMatches);
    }
}

TEST(UnmatchedPairs, ExpressionsWithoutAGroupShareOneKeyPerContext)
{
    ToolTestSource source;
    Add(source, "open", 0, "A");
    Add(source, "open", 0, "B");
    Add(source, "shut", 0, "B");
    EXPECT_EQ(Unmatched(source, 1, nullptr, "open", "shut"), std::vector<std::uint32_t>{0});
    EXPECT_EQ(Unmatched(source, -1, nullptr, "open", "shut"), std::vector<std::uint32_t>{1});
}

// A plain reference: open pairs in a list, each close takes the first open element of its key.
struct Reference {
    std::vector<std::uint32_t> open;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> profile; // count, sum
};

Reference ReferenceScan(const ToolTestSource& source, bool withContext)
{
    struct Open {
        std::string id, context;
        std::uint32_t entry;
        std::uint64_t time;
    };
    std::vector<Open> open;
    Reference ref;
    for (std::uint32_t i = 0; i < source.rows.size(); ++i) {
        const ToolRow& row = source.rows[i];
        const std::string context = withContext ? row.thread : "";
        const auto space = row.message.find(' ');
        const std::string verb = row.message.substr(0, space);
        const std::string id = row.message.substr(space + 1);
        if (verb == "[Enter]") {
            open.push_back({id, context, i, row.time});
        } else if (verb == "[Exit]") {
            const auto it = std::find_if(open.begin(), open.end(),
                                         [&](const Open& o) { return o.id == id && o.context == context; });
            if (it == open.end())
                continue;
            if (row.time >= it->time) {
                auto& p = ref.profile[id];
                ++p.first;
                p.second += row.time - it->time;
            }
            open.erase(it);
        }
    }
    for (const Open& o : open)
        ref.open.push_back(o.entry);
    std::sort(ref.open.begin(), ref.open.end());
    return ref;
}

TEST(PairTools, GeneratedEntriesAgreeWithAPlainScan)
{
    std::mt19937 random(3);
    const char* const ids[] = {"a::f", "a::g", "b::f", "B::f"};
    const char* const threads[] = {"1", "2", "3"};
    ToolTestSource source;
    std::uint64_t time = 0;
    for (int i = 0; i < 25003; ++i) {
        const unsigned r = random();
        std::string message = r % 7 == 0 ? "noise" : (r % 2 ? "[Enter] " : "[Exit] ");
        if (message != "noise")
            message += ids[(r >> 4) % 4];
        // Times now and then run backwards.
        time = (r >> 8) % 50 == 0 ? time - std::min<std::uint64_t>(time, 30) : time + (r >> 10) % 100;
        source.rows.push_back({message, threads[(r >> 12) % 3], time, 0});
    }
    for (bool withContext : {false, true}) {
        SCOPED_TRACE(withContext);
        const Reference ref = ReferenceScan(source, withContext);
        const int context = withContext ? 1 : -1;
        EXPECT_EQ(Unmatched(source, context, nullptr, "\\[Enter\\] (\\S+)", "\\[Exit\\] (\\S+)"), ref.open);
        const ProfileTable table = Profile(source, context, "\\[Enter\\] (\\S+)", "\\[Exit\\] (\\S+)");
        ASSERT_EQ(table.size(), ref.profile.size());
        for (const auto& [id, p] : ref.profile) {
            EXPECT_EQ(table.at(id).count, p.first) << id;
            EXPECT_EQ(table.at(id).sum, p.second) << id;
        }
    }
}

// The stages with the default expressions against the regex engine run on every entry and a
// plain list of open pairs, over random identifiers (some the expressions take only in part or
// not at all), text around the markers and random contexts.
TEST(PairTools, DefaultExpressionsAgreeWithTheEngineOverRandomKeysAndContexts)
{
    const char* const ids[] = {"a::f", "a::g", "A::f", "::", "a:b", "x::y z", "a::f::g", "", "_$~::1"};
    const char* const before[] = {"", "12:00 ", "[Exit] ", "[Enter]"};
    const char* const contexts[] = {"", "1", "2", "12"};
    std::mt19937 random(17);
    ToolTestSource source;
    std::uint64_t time = 1000;
    for (int i = 0; i < 30011; ++i) {
        const unsigned r = random();
        std::string message = before[(r >> 2) % 4];
        message += r % 2 ? "[Enter] " : (r % 3 ? "[Exit] " : "[Exit]");
        message += ids[(r >> 5) % 9];
        if ((r >> 9) % 5 == 0)
            message += " done";
        time = (r >> 12) % 40 == 0 ? time - std::min<std::uint64_t>(time, 25) : time + (r >> 14) % 90;
        source.rows.push_back({message, contexts[(r >> 20) % 4], time, 0});
    }
    const std::pair<std::string, std::string> expressions[] = {
        {DefaultBegin, DefaultEnd}, {"\\[Enter\\] (\\w*\\:\\:\\w*)", "\\[Exit\\] (\\w*\\:\\:\\w*)"}};
    for (const auto& [first, second] : expressions) {
        for (bool withContext : {false, true}) {
            SCOPED_TRACE(first + (withContext ? " with context" : ""));
            const Compiled re(first, second);
            struct Open {
                std::string id, context;
                std::uint32_t entry;
                std::uint64_t time;
            };
            std::vector<Open> open;
            std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> profile;
            std::uint64_t firstMatches = 0;
            for (std::uint32_t i = 0; i < source.rows.size(); ++i) {
                const ToolRow& row = source.rows[i];
                const std::string context = withContext ? row.thread : "";
                boost::smatch m;
                if (boost::regex_search(row.message, m, re.first)) {
                    ++firstMatches;
                    open.push_back({m[1].str(), context, i, row.time});
                } else if (boost::regex_search(row.message, m, re.second)) {
                    const auto it = std::find_if(open.begin(), open.end(), [&](const Open& o) {
                        return o.id == m[1].str() && o.context == context;
                    });
                    if (it == open.end())
                        continue;
                    if (row.time >= it->time) {
                        auto& p = profile[it->id];
                        ++p.first;
                        p.second += row.time - it->time;
                    }
                    open.erase(it);
                }
            }
            std::vector<std::uint32_t> expectedOpen;
            for (const Open& o : open)
                expectedOpen.push_back(o.entry);
            std::sort(expectedOpen.begin(), expectedOpen.end());
            ASSERT_FALSE(expectedOpen.empty());
            ASSERT_FALSE(profile.empty());

            const int context = withContext ? 1 : -1;
            std::uint64_t matches = 0;
            EXPECT_EQ(Unmatched(source, context, &matches, first, second), expectedOpen);
            EXPECT_EQ(matches, firstMatches);
            const ProfileTable table = Profile(source, context, first, second);
            ASSERT_EQ(table.size(), profile.size());
            for (const auto& [id, p] : profile) {
                ASSERT_TRUE(table.count(id)) << id;
                EXPECT_EQ(table.at(id).count, p.first) << id;
                EXPECT_EQ(table.at(id).sum, p.second) << id;
            }
        }
    }
}

} // namespace
