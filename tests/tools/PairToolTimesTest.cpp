// The pair tools over a W3C log of request pairs, read as the commands read it: without a
// context column the loader reads only the search column, and the entries' times come all the
// same, so a run without a context measures what a run with one does.

#include "formats/W3CExtendedLog.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "tools/ToolLoadStage.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolProfileStage.h"
#include "tools/ToolRegex.h"
#include "tools/ToolTestSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Durations {
    std::uint64_t count = 0, sum = 0, longest = 0, shortest = ~std::uint64_t(0);
};

// Requests of four clients, each an [Enter] and its [Exit] (quoted: the field holds a blank),
// one after the other; every seventh request is left open. Times in milliseconds.
struct RequestLog {
    std::string text = "#Software: Example Web Server 10.0\n#Version: 1.0\n#Date: 2024-03-05 00:00:00\n"
                       "#Fields: date time c-ip cs-method cs-uri sc-status\n";
    std::map<std::string, Durations> durations;
    std::vector<std::uint32_t> open;
    std::uint32_t rows = 0;

    RequestLog()
    {
        std::uint64_t ms = 36000000; // 10:00:00
        for (int i = 0; i < 60; ++i) {
            const std::string client = "192.0.2." + std::to_string(1 + i % 4);
            if (i % 7 == 6) {
                // An identifier of its own, so that no later exit closes it.
                open.push_back(rows);
                Row(ms, client, "[Enter] Api::Open" + std::to_string(i));
                ms += 40;
                continue;
            }
            const std::string name = "Api::Call" + std::to_string(i % 3);
            Row(ms, client, "[Enter] " + name);
            const std::uint64_t took = 250 * std::uint64_t(1 + i % 5) + 7;
            ms += took;
            Row(ms, client, "[Exit] " + name);
            Durations& d = durations[name];
            ++d.count;
            d.sum += took * 10000;
            d.longest = std::max(d.longest, took * 10000);
            d.shortest = std::min(d.shortest, took * 10000);
            ms += 100;
        }
    }

    void Row(std::uint64_t ms, const std::string& client, const std::string& uri)
    {
        char time[32];
        std::snprintf(time, sizeof time, "%02u:%02u:%02u.%03u", unsigned(ms / 3600000), unsigned(ms / 60000 % 60),
                      unsigned(ms / 1000 % 60), unsigned(ms % 1000));
        text += std::string("2024-03-05 ") + time + " " + client + " GET \"" + uri + "\" 200\n";
        ++rows;
    }
};

class PairToolTimes : public ::testing::Test {
protected:
    void SetUp() override
    {
        writer.Rewrite(requests.text);
        const char* error = log.Open(writer.Path().c_str());
        ASSERT_TRUE(error == nullptr || *error == 0) << error;
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(log.GetEntryCount(), requests.rows);
        ASSERT_EQ(log.GetMessageColumn(), Uri);
        ASSERT_EQ(log.GetContextColumn(), ClientIp);
        std::string compileError;
        ASSERT_TRUE(CompileToolRegex("\\[Enter\\] ([_$a-zA-Z0-9:~]+)", begin, compileError));
        ASSERT_TRUE(CompileToolRegex("\\[Exit\\] ([_$a-zA-Z0-9:~]+)", end, compileError));
    }

    static constexpr int ClientIp = 2;
    static constexpr int Uri = 4;
    RequestLog requests;
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter writer{folder / "u_ex240305.log"};
    W3CExtendedLog log;
    boost::regex begin, end;
};

// No context (the loader reads the search column alone) and the client's address (all columns).
const int Contexts[] = {-1, 2};

TEST_F(PairToolTimes, TheProfilerMeasuresTheSameDurationsWithAndWithoutAContext)
{
    for (int context : Contexts) {
        SCOPED_TRACE("context " + std::to_string(context));
        // The loader as the commands make it.
        ToolLoadStage loader(&log, ToolColumnHint(Uri, context), 0, requests.rows - 1);
        ToolProfileStage stage(&log, Uri, &begin, &end, context);
        RunToolStages(log, loader, stage);
        ProfileTable table;
        stage.GetProfileTable(table);
        std::map<std::string, Durations> measured;
        for (const auto& [identifier, record] : table)
            measured[identifier] = {record.count, record.sum, record.maximum, record.minimum};
        EXPECT_EQ(measured.size(), requests.durations.size());
        for (const auto& [identifier, expected] : requests.durations) {
            const Durations& got = measured[identifier];
            EXPECT_EQ(got.count, expected.count) << identifier;
            EXPECT_EQ(got.sum, expected.sum) << identifier;
            EXPECT_EQ(got.longest, expected.longest) << identifier;
            EXPECT_EQ(got.shortest, expected.shortest) << identifier;
        }
    }
}

TEST_F(PairToolTimes, UnmatchedPairsFindTheSameOpenRequestsWithAndWithoutAContext)
{
    for (int context : Contexts) {
        SCOPED_TRACE("context " + std::to_string(context));
        // The loader as the commands make it.
        ToolLoadStage loader(&log, ToolColumnHint(Uri, context), 0, requests.rows - 1);
        OpenPairs open;
        ToolMatchStage stage(&log, Uri, &begin, &end, context, &open);
        RunToolStages(log, loader, stage);
        EXPECT_EQ(SortedOpenEntries(open), requests.open);
        EXPECT_EQ(stage.GetMatchCount(), 60u);
    }
}

} // namespace
