// The registry with built-in plug-ins only (no plug-in library lies beside this executable).

#include "FakeLogSource.h"

#include "core/MessageBox.h"
#include "core/NullLogSource.h"
#include "core/PluginMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct FakeType {
    int kind;
    std::string name;
    std::string extension;
    int probe = 0;
    bool makesSource = true;
};

struct Counters {
    int sources = 0;
    int plugins = 0;
    std::vector<std::string> probes;
};

class FakePlugin : public VarnexPlugin {
public:
    FakePlugin(std::vector<FakeType> types, Counters& counters) : types_(std::move(types)), counters_(counters)
    {
        ++counters_.plugins;
    }
    ~FakePlugin() override { --counters_.plugins; }

    int GetTypeCount() override { return static_cast<int>(types_.size()); }
    int GetTypeKind(int t) override { return types_[t].kind; }
    int Probe(int t, const char* path) override
    {
        counters_.probes.push_back(types_[t].name + ":" + path);
        return types_[t].probe;
    }
    const char* GetTypePluralName(int t) override { return ReturnText(types_[t].name + "s"); }
    const char* GetTypeName(int t) override { return ReturnText(types_[t].name); }
    const char* GetTypeExtension(int t) override { return ReturnText(types_[t].extension); }
    LogSource* CreateSource(int t) override
    {
        if (t < 0 || t >= GetTypeCount() || !types_[t].makesSource)
            return nullptr;
        ++counters_.sources;
        return new FakeLogSource(types_[t].name);
    }
    void DestroySource(LogSource* source) override
    {
        if (source)
            --counters_.sources;
        delete source;
    }

private:
    std::vector<FakeType> types_;
    Counters& counters_;
};

class Registry : public ::testing::Test {
protected:
    Counters counters;

    void Install(std::vector<std::vector<FakeType>> plugins)
    {
        std::vector<PluginMgr::BuiltinPluginFactory> factories;
        for (auto& types : plugins)
            factories.push_back([this, types] { return std::make_unique<FakePlugin>(types, counters); });
        PluginMgr::SetBuiltinPlugins(std::move(factories));
    }

    void TearDown() override
    {
        PluginMgr::DeleteInstance();
        PluginMgr::SetBuiltinPlugins({});
        EXPECT_EQ(counters.sources, 0);
        EXPECT_EQ(counters.plugins, 0);
    }

    static std::string CurrentTypeName() { return PluginMgr::Instance().GetCurrentSource()->GetTypeName(); }
    static bool NoneCurrent()
    {
        PluginMgr& registry = PluginMgr::Instance();
        return registry.GetCurrentSource() == &NullLogSource::Instance() && registry.GetCurrentTypeKind() == -1 &&
               registry.GetCurrentPluginIndex() == -1 && registry.GetCurrentTypeIndex() == -1;
    }
};

const std::vector<FakeType> TextTypes = {
    {TypeKindFile, "Text File", "txt"},
    {TypeKindFile, "Comma Separated Values File", "csv"},
};

} // namespace

TEST_F(Registry, OpenFilterListsFileTypesAfterAllSupportedFiles)
{
    Install({TextTypes});
    EXPECT_EQ(PluginMgr::Instance().GetOpenFilter(), "All Supported Files(*.csv;*.txt)|*.csv;*.txt|"
                                                     "Text File(*.txt)|*.txt|"
                                                     "Comma Separated Values File(*.csv)|*.csv||");
}

TEST_F(Registry, OpenFilterSkipsNamedSourcesAndListsEachExtensionOnceInByteOrder)
{
    Install({{{TypeKindNamed, "Windows Event Log", "Application"}, {TypeKindFile, "Text Log", "log"}},
             {{TypeKindFileWithProfile, "Regex Log", "log"}, {TypeKindFile, "Upper", "TXT"}}});
    EXPECT_EQ(PluginMgr::Instance().GetOpenFilter(), "All Supported Files(*.TXT;*.log)|*.TXT;*.log|"
                                                     "Text Log(*.log)|*.log|Regex Log(*.log)|*.log|"
                                                     "Upper(*.TXT)|*.TXT||");
}

TEST_F(Registry, NothingRegisteredListsNothing)
{
    Install({});
    PluginMgr& registry = PluginMgr::Instance();
    EXPECT_TRUE(registry.GetPlugins().empty());
    EXPECT_EQ(registry.GetOpenFilter(), "All Supported Files()|||");
    EXPECT_EQ(registry.SelectSourceForFile("a.txt", -1), 0);
    EXPECT_TRUE(NoneCurrent());
}

TEST_F(Registry, SelectSourceTypeCountsFileTypesFromFilterEntryTwo)
{
    Install({{{TypeKindNamed, "Windows Event Log", "System"}, {TypeKindFile, "Text File", "txt"}},
             {{TypeKindFileWithProfile, "Regex Log", "log"}}});
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_TRUE(registry.SelectSourceType(2));
    EXPECT_EQ(CurrentTypeName(), "Text File");
    EXPECT_EQ(registry.GetCurrentPluginIndex(), 0);
    EXPECT_EQ(registry.GetCurrentTypeIndex(), 1);

    // 0 and 1 change nothing.
    EXPECT_FALSE(registry.SelectSourceType(1));
    EXPECT_FALSE(registry.SelectSourceType(0));
    EXPECT_EQ(CurrentTypeName(), "Text File");

    ASSERT_TRUE(registry.SelectSourceType(3));
    EXPECT_EQ(CurrentTypeName(), "Regex Log");
    EXPECT_EQ(registry.GetCurrentTypeKind(), TypeKindFileWithProfile);
    EXPECT_EQ(counters.sources, 1);

    EXPECT_FALSE(registry.SelectSourceType(4));
    EXPECT_TRUE(NoneCurrent());
    EXPECT_EQ(counters.sources, 0);
}

TEST_F(Registry, SelectSourceForFileMatchesExtensionsAndWholeNames)
{
    Install({{{TypeKindFile, "Text File", "txt"},
              {TypeKindFile, "Text Log", "log"},
              {TypeKindNamed, "Windows Event Log", "Application"}},
             {{TypeKindFile, "Extended Log Format File", "log"}}});
    PluginMgr& registry = PluginMgr::Instance();

    struct Case {
        const char* name;
        int choice;
        int answer;
        const char* madeType; // null: nothing made
    };
    const Case cases[] = {
        {"C:\\logs\\A.TXT", -1, 1, "Text File"},
        {"/logs/a.txt", 1, 1, "Text File"},
        {"C:\\logs\\txt", -1, 0, nullptr},
        {"x.txt.bak", -1, 0, nullptr},
        {"txt", -1, 0, nullptr},
        {".txt", -1, 1, "Text File"},
        {"/logs/trace.log", -1, 2, nullptr},
        {"/logs/trace.log", 1, 1, "Text Log"},
        {"/logs/trace.log", 2, 1, "Extended Log Format File"},
        {"/logs/trace.log", 3, 0, nullptr},
        {"/logs/trace.log", 0, 0, nullptr},
        {"windows event log.APPLICATION", -1, 1, "Windows Event Log"},
        {"Windows Event Log.Application", 1, 1, "Windows Event Log"},
        {"/logs/windows event log.application", -1, 0, nullptr},
        {"/logs/x.application", -1, 0, nullptr},
        // Empty: every file type matches; this is how the frame closes a source.
        {"", -1, 3, nullptr},
        {"", 2, 1, "Text Log"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(registry.SelectSourceType(2));
        EXPECT_EQ(registry.SelectSourceForFile(c.name, c.choice), c.answer) << c.name << " " << c.choice;
        if (c.madeType)
            EXPECT_EQ(CurrentTypeName(), c.madeType) << c.name << " " << c.choice;
        else
            EXPECT_TRUE(NoneCurrent()) << c.name << " " << c.choice;
        EXPECT_EQ(counters.sources, c.madeType ? 1 : 0);
    }
    EXPECT_TRUE(counters.probes.empty());
}

TEST_F(Registry, ATypeThatMakesNoSourceCountsAsNoMatch)
{
    Install({{{TypeKindFile, "Broken", "brk", 0, false}, {TypeKindFile, "Other", "oth"}}});
    PluginMgr& registry = PluginMgr::Instance();
    EXPECT_EQ(registry.SelectSourceForFile("a.brk", -1), 0);
    EXPECT_TRUE(NoneCurrent());
    EXPECT_EQ(registry.SelectSourceForFile("a.brk", 1), 0);
    EXPECT_TRUE(NoneCurrent());
    EXPECT_FALSE(registry.SelectSourceType(2));
    EXPECT_TRUE(NoneCurrent());
}

TEST_F(Registry, ProbesDecideInWalkingOrderAndAClaimEndsTheWalk)
{
    Install({{{TypeKindFile, "Maybe", "log", 0}, {TypeKindFile, "Refuses", "log", -1}},
             {{TypeKindFile, "Claims", "log", 1}, {TypeKindFile, "Never Asked", "log", 1}},
             {{TypeKindFile, "Text File", "txt", 1}}});
    PluginMgr& registry = PluginMgr::Instance();
    std::map<std::string, int> candidates;
    int chosen = -1;
    const std::string path = "/Logs/Trace.LOG";
    registry.ListCandidateTypes(path, candidates, chosen);

    EXPECT_EQ(candidates, (std::map<std::string, int>{{"Maybe", 0}, {"Refuses", -1}, {"Claims", 2}}));
    EXPECT_EQ(chosen, 2);
    // The probes get the path as it was given.
    EXPECT_EQ(counters.probes,
              (std::vector<std::string>{"Maybe:/Logs/Trace.LOG", "Refuses:/Logs/Trace.LOG", "Claims:/Logs/Trace.LOG"}));

    // The number plus one makes the same type for the same path.
    ASSERT_EQ(registry.SelectSourceForFile(path, chosen + 1), 1);
    EXPECT_EQ(CurrentTypeName(), "Claims");
}

TEST_F(Registry, CandidatesWithoutAClaimLeaveTheChoiceAlone)
{
    Install({{{TypeKindFile, "Text File", "txt", -1},
              {TypeKindFile, "Text Log", "log", 0},
              {TypeKindNamed, "Windows Event Log", "Security"},
              {TypeKindFileWithProfile, "Regex Log", "log", 0}}});
    PluginMgr& registry = PluginMgr::Instance();

    std::map<std::string, int> candidates;
    int chosen = -1;
    registry.ListCandidateTypes("a.LOG", candidates, chosen);
    EXPECT_EQ(candidates, (std::map<std::string, int>{{"Text Log", 0}, {"Regex Log", 1}}));
    EXPECT_EQ(chosen, -1);

    // An empty path makes every file type a candidate without asking any probe.
    counters.probes.clear();
    candidates.clear();
    registry.ListCandidateTypes("", candidates, chosen);
    EXPECT_EQ(candidates, (std::map<std::string, int>{{"Text File", 0}, {"Text Log", 1}, {"Regex Log", 2}}));
    EXPECT_TRUE(counters.probes.empty());
    ASSERT_EQ(registry.SelectSourceForFile("", candidates["Regex Log"] + 1), 1);
    EXPECT_EQ(CurrentTypeName(), "Regex Log");

    // A named source by its whole name.
    candidates.clear();
    registry.ListCandidateTypes("WINDOWS EVENT LOG.security", candidates, chosen);
    EXPECT_EQ(candidates, (std::map<std::string, int>{{"Windows Event Log", 0}}));
}

TEST_F(Registry, NamedSourcesAreOrderedByNameAndKeepWalkingOrderWithinOne)
{
    Install({{{TypeKindNamed, "Windows Event Log", "System"}, {TypeKindFile, "Text File", "txt"}},
             {{TypeKindNamed, "Archive", "Old"}, {TypeKindNamed, "Windows Event Log", "Application"}}});
    const auto named = PluginMgr::Instance().GetNamedSources();
    const std::vector<std::pair<std::string, std::string>> listed(named.begin(), named.end());
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"Archive", "Old"}, {"Windows Event Log", "System"}, {"Windows Event Log", "Application"}}));
}

TEST_F(Registry, DeleteInstanceDestroysTheSourceAndThePluginsAndLoadsAnew)
{
    Install({TextTypes, {{TypeKindFile, "Text Log", "log"}}});
    PluginMgr* first = &PluginMgr::Instance();
    EXPECT_EQ(counters.plugins, 2);
    ASSERT_EQ(first->SelectSourceForFile("a.log", -1), 1);
    EXPECT_EQ(first->GetCurrentPluginIndex(), 1);
    EXPECT_EQ(counters.sources, 1);

    PluginMgr::DeleteInstance();
    EXPECT_EQ(counters.sources, 0);
    EXPECT_EQ(counters.plugins, 0);

    PluginMgr& second = PluginMgr::Instance();
    EXPECT_EQ(counters.plugins, 2);
    EXPECT_EQ(second.GetPlugins().size(), 2u);
    EXPECT_TRUE(NoneCurrent());
}

TEST_F(Registry, WithoutLibrariesNoErrorBoxAppears)
{
    int boxes = 0;
    SetMessageBoxHandler([&](const std::string&, unsigned) {
        ++boxes;
        return IDOK;
    });
    Install({TextTypes});
    PluginMgr& registry = PluginMgr::Instance();
    SetMessageBoxHandler({});
    EXPECT_EQ(boxes, 0);
    ASSERT_EQ(registry.GetPlugins().size(), 1u);
    // Filter entry 2 is the first file type.
    ASSERT_TRUE(registry.SelectSourceType(2));
    EXPECT_EQ(CurrentTypeName(), "Text File");
}
