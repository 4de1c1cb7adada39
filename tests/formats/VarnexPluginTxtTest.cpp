/*
 * Checks the text plug-in at two levels: its own table of types with the probe for W3C logs, and
 * the way the plug-in registry uses both to pick a type for a file. The registry tests share one
 * instance for the whole process, so it is dropped and set up again around each of them. A file
 * goes from its extension to a list of candidates, then through the probe's answer to a source,
 * which is opened, indexed and read like any other.
 */
#include "formats/VarnexPluginTxt.h"

#include "core/PluginMgr.h"
#include "formats/BuiltinPlugins.h"
#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using namespace sourcetest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// The two samples lie on either side of the probe's limit: four field names are claimed as a W3C
// log, three are not.
const char* const kW3CFour = "#Version: 1.0\n#Fields: date time c-ip cs-uri\n2024-03-05 10:00:00 192.0.2.1 /a\n";
const char* const kW3CThree = "#Fields: date time cs-uri\n2024-03-05 10:00:00 /a\n";

// Works on the process-wide registry with the built-in plug-ins registered.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Dropped first, so that the instance used by the test is made with the built-in plug-ins
        // and holds no source from an earlier test.
        PluginMgr::DeleteInstance();
        RegisterBuiltinPlugins();
    }
    void TearDown() override
    {
        PluginMgr::DeleteInstance();
        // The list of plug-ins is kept apart from the instance, so it is emptied too; otherwise it
        // would stay set for tests that follow.
        PluginMgr::SetBuiltinPlugins({});
    }

    // Chooses the type of a file as opening does: a single match at once, else the candidates,
    // of which a probe's claim or the only one not refused is taken. "" when the user would
    // have to choose.
    std::string ChooseType(const std::string& path)
    {
        PluginMgr& registry = PluginMgr::Instance();
        // -1 leaves the type open, and a result of 1 means that exactly one type fits and its
        // source is now the current one.
        if (registry.SelectSourceForFile(path, -1) == 1)
            return registry.GetCurrentSource()->GetTypeName();
        std::map<std::string, int> candidates;
        int chosen = -1;
        registry.ListCandidateTypes(path, candidates, chosen);
        if (chosen < 0) {
            // A negative number marks a candidate that its probe refused. The loop keeps the last
            // number that was not refused, which is used only if it was the only one.
            int unrefused = 0;
            for (const auto& [name, number] : candidates) {
                if (number >= 0) {
                    ++unrefused;
                    chosen = number;
                }
            }
            if (unrefused != 1)
                return "";
        }
        // Candidates are numbered from 0, but this call counts types from 1, hence the + 1.
        if (registry.SelectSourceForFile(path, chosen + 1) != 1)
            return "<not made>";
        return registry.GetCurrentSource()->GetTypeName();
    }

    TempFolder folder;
};

} // namespace

// The table has six entries while the plug-in reports five types: the last one, of kind 3, has
// names but makes no source. "Text Log" makes the same source as "Text File", so the two differ
// only in their names and extension.
TEST(VarnexPluginTxt, TypeTable)
{
    VarnexPluginTxt plugin;
    EXPECT_EQ(plugin.GetTypeCount(), 5);
    struct Case {
        int kind;
        const char* name;
        const char* plural;
        const char* extension;
        const char* sourceType;
    };
    const Case cases[] = {
        {0, "Text File", "Text Files", "txt", "Text File"},
        {0, "Comma Separated Values File", "Comma Separated Values Files", "csv", "Comma Separated Values File"},
        {0, "Tab Separated Values File", "Tab Separated Values Files", "tsv", "Tab Separated Values File"},
        {0, "Text Log", "Text Log Files", "log", "Text File"},
        {0, "Extended Log Format File", "Extended Log Format File", "log", "W3C Extended Log File"},
        {3, "Regular Expression Parsed Log", "Regular Expression Parsed Logs", "log", nullptr},
    };
    for (int t = 0; t < 6; ++t) {
        const Case& c = cases[t];
        EXPECT_EQ(plugin.GetTypeKind(t), c.kind) << t;
        EXPECT_STREQ(plugin.GetTypeName(t), c.name);
        EXPECT_STREQ(plugin.GetTypePluralName(t), c.plural);
        EXPECT_STREQ(plugin.GetTypeExtension(t), c.extension);
        // A source goes back to the plug-in that made it. The sixth type passes a null pointer to
        // DestroySource, which must accept it.
        LogSource* source = plugin.CreateSource(t);
        if (c.sourceType) {
            ASSERT_NE(source, nullptr) << t;
            EXPECT_STREQ(source->GetTypeName(), c.sourceType);
            EXPECT_FALSE(source->IsOpen()) << "made closed";
        } else {
            EXPECT_EQ(source, nullptr) << "no regular-expression source exists yet";
        }
        plugin.DestroySource(source);
    }
    // -1 and 6 lie just outside the table. Callers get empty texts, 0 or null for them.
    for (int t : {-1, 6, 100}) {
        EXPECT_EQ(plugin.GetTypeKind(t), 0);
        EXPECT_STREQ(plugin.GetTypeName(t), "");
        EXPECT_STREQ(plugin.GetTypePluralName(t), "");
        EXPECT_STREQ(plugin.GetTypeExtension(t), "");
        EXPECT_EQ(plugin.Probe(t, "x.log"), 0);
        EXPECT_EQ(plugin.CreateSource(t), nullptr);
    }
    plugin.DestroySource(nullptr);
}

// The probe answers 1 to claim a file, 0 to leave it open and -1 to refuse it. A claim needs at
// least four field names and a line after the directives; names add up over several directives, so
// 2 + 2 is enough. Without such a line the answer is -1, whatever the fields, and a file that
// cannot be opened gives 0.
TEST(VarnexPluginTxt, TheW3CProbe)
{
    TempFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        int answer;
    };
    const Case cases[] = {
        {"four fields", kW3CFour, 1},
        {"four fields after a UTF-8 byte order mark", std::string("\xEF\xBB\xBF") + kW3CFour, 1},
        {"a byte order mark before plain text", "\xEF\xBB\xBFplain text\n", 0},
        {"fields over two directives", "#Fields: a b\n#Fields: c d\nx\n", 1},
        {"three fields", kW3CThree, 0},
        {"no directives", "plain text\n", 0},
        {"directives only", "#Version: 1.0\n#Fields: a b c d\n", -1},
        {"empty", "", -1},
    };
    VarnexPluginTxt plugin;
    for (const Case& c : cases) {
        const std::string path = folder / "probe.log";
        LogFileWriter(path).Rewrite(c.bytes);
        EXPECT_EQ(plugin.Probe(4, path.c_str()), c.answer) << c.name;
        // Only type 4 looks into the file; the others leave the question open even for a clear W3C
        // log.
        for (int t : {0, 1, 2, 3, 5})
            EXPECT_EQ(plugin.Probe(t, path.c_str()), 0) << c.name << " type " << t;
    }
    EXPECT_EQ(plugin.Probe(4, (folder / "missing.log").c_str()), 0);
}

TEST_F(RegistryTest, ListsFiveTypesBeforeTheEventLogAndBinaryTypes)
{
    EXPECT_EQ(PluginMgr::Instance().GetOpenFilter(),
              "All Supported Files(*.bin;*.csv;*.evt;*.evtx;*.log;*.tsv;*.txt)|"
              "*.bin;*.csv;*.evt;*.evtx;*.log;*.tsv;*.txt|Text File(*.txt)|*.txt|"
              "Comma Separated Values File(*.csv)|*.csv|Tab Separated Values File(*.tsv)|*.tsv|"
              "Text Log(*.log)|*.log|Extended Log Format File(*.log)|*.log|"
              "Windows Event Log(*.evtx)|*.evtx|Windows Legacy Event Log(*.evt)|*.evt|Binary File(*.bin)|*.bin||");
    // Sorted and without repeats: "log" appears once although two types use it.
    EXPECT_EQ(PluginMgr::Instance().GetExtensionList(), "bin;csv;evt;evtx;log;tsv;txt");
    EXPECT_TRUE(PluginMgr::Instance().GetNamedSources().empty());
    // Numbers follow the filter above, where 1 is "All Supported Files". Text File is therefore 2,
    // and the five text types end at 6.
    ASSERT_TRUE(PluginMgr::Instance().SelectSourceType(2));
    EXPECT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), "Text File");
    // The sixth type of the text plug-in is not listed: the next plug-in's first type follows.
    ASSERT_TRUE(PluginMgr::Instance().SelectSourceType(7));
    EXPECT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), "Windows Event Log");
}

// An empty type means that the user has to choose, and such a case has no first row to compare.
// The directives-only file shows a refusal at work: with the W3C type out, Text Log is the only
// candidate left and is taken without asking.
TEST_F(RegistryTest, OpensEachFileAsItsType)
{
    struct Case {
        const char* file;
        std::string bytes;
        const char* type;
        Row firstRow;
    };
    // The CSV and TSV rows start after the header line, and the quoted "1,5" stays one value. The
    // upper-case name shows that extensions match in either case.
    const Case cases[] = {
        {"plain.txt", "hello\nworld\n", "Text File", {"hello"}},
        {"UPPER.CSV", "a,b\n\"1,5\",2\n", "Comma Separated Values File", {"1,5", "2"}},
        {"table.tsv", "a\tb\n1\t2\n", "Tab Separated Values File", {"1", "2"}},
        {"ex240305.log", kW3CFour, "W3C Extended Log File", {"2024-03-05", "10:00:00", "192.0.2.1", "/a"}},
        {"directives-only.log", "#Version: 1.0\n#Fields: a b c d\n", "Text File", {"#Version: 1.0"}},
        {"three-fields.log", kW3CThree, "", {}},
        {"service.log", "2024-03-05 started\n", "", {}},
    };
    for (const Case& c : cases) {
        const std::string path = folder / c.file;
        LogFileWriter(path).Rewrite(c.bytes);
        EXPECT_EQ(ChooseType(path), c.type) << c.file;
        if (c.firstRow.empty())
            continue;
        // The registry keeps this source, so the test does not destroy it.
        LogSource* source = PluginMgr::Instance().GetCurrentSource();
        ASSERT_EQ(OpenResult(*source, path), "") << c.file;
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr)) << c.file;
        const Rows rows = ReadRows(*source);
        ASSERT_FALSE(rows.empty()) << c.file;
        EXPECT_EQ(rows[0], c.firstRow) << c.file;
    }
}

// With three fields the probe neither claims nor refuses, so both types for "log" stay in the list
// and chosen keeps its -1.
TEST_F(RegistryTest, ALogFileLeavesTheChoiceToTheUserUnlessTheProbeDecides)
{
    const std::string path = folder / "service.log";
    LogFileWriter(path).Rewrite(kW3CThree);
    std::map<std::string, int> candidates;
    int chosen = -1;
    PluginMgr::Instance().ListCandidateTypes(path, candidates, chosen);
    EXPECT_EQ(candidates, (std::map<std::string, int>{{"Text Log", 0}, {"Extended Log Format File", 1}}));
    EXPECT_EQ(chosen, -1);
    // The user's choice wins over the undecided probe: candidate 1 is asked for as 2 and makes the
    // W3C source, candidate 0 as 1 and makes the plain text source.
    ASSERT_EQ(PluginMgr::Instance().SelectSourceForFile(path, 2), 1);
    EXPECT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), "W3C Extended Log File");
    ASSERT_EQ(PluginMgr::Instance().SelectSourceForFile(path, 1), 1);
    EXPECT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), "Text File");
}
