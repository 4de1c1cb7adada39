// The registry with real plug-in libraries beside this executable: good.vxp, garbage.vxp (no
// library), noexport.vxp (no DestroyVarnexPlugin) and nullplugin.vxp (makes no plug-in).

#include "core/MessageBox.h"
#include "core/NullLogSource.h"
#include "core/PluginMgr.h"
#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>
#include <vector>

namespace {

class BuiltinPlugin : public VarnexPlugin {
public:
    int GetTypeCount() override { return 1; }
    int GetTypeKind(int) override { return TypeKindFile; }
    int Probe(int, const char*) override { return 0; }
    const char* GetTypePluralName(int) override { return "Built-in Logs"; }
    const char* GetTypeName(int) override { return "Built-in Log"; }
    const char* GetTypeExtension(int) override { return "blog"; }
    LogSource* CreateSource(int) override { return nullptr; }
    void DestroySource(LogSource*) override {}
};

struct Boxes {
    std::vector<std::pair<std::string, unsigned>> shown;
    Boxes()
    {
        SetMessageBoxHandler([this](const std::string& text, unsigned style) {
            shown.emplace_back(text, style);
            return IDOK;
        });
    }
    ~Boxes() { SetMessageBoxHandler({}); }
};

std::string PluginPath(const char* name)
{
    return GetProgramFolder() + "/" + name;
}

// Objects of good.vxp alive now; -1 when the library is not loaded.
int LiveObjectsOfGoodLibrary()
{
    void* handle = dlopen(PluginPath("good.vxp").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto live = reinterpret_cast<int (*)()>(dlsym(handle, "TestPluginLiveObjects"));
    const int count = live ? live() : -2;
    dlclose(handle);
    return count;
}

class PluginLibraries : public ::testing::Test {
protected:
    void SetUp() override
    {
        PluginMgr::SetBuiltinPlugins({[] { return std::make_unique<BuiltinPlugin>(); }});
    }
    void TearDown() override
    {
        PluginMgr::DeleteInstance();
        PluginMgr::SetBuiltinPlugins({});
    }
};

} // namespace

TEST_F(PluginLibraries, BrokenLibrariesAreReportedAndTheOthersStillLoad)
{
    Boxes boxes;
    PluginMgr& registry = PluginMgr::Instance();

    // Files in name order: garbage, good, noexport, nullplugin. The null plug-in is freed
    // without a word.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].first,
              "Error loading plugin: garbage.vxp\n 0x7e, " + PluginPath("garbage.vxp") + ": invalid ELF header");
    EXPECT_EQ(boxes.shown[0].second, static_cast<unsigned>(MB_ICONERROR));
    EXPECT_EQ(boxes.shown[1].first, "Error loading plugin: noexport.vxp\n 0x7f, " + PluginPath("noexport.vxp") +
                                        ": undefined symbol: DestroyVarnexPlugin");
    EXPECT_EQ(boxes.shown[1].second, static_cast<unsigned>(MB_ICONERROR));

    // The library's plug-in comes first, the built-in one after it.
    ASSERT_EQ(registry.GetPlugins().size(), 2u);
    EXPECT_STREQ(registry.GetPlugins()[0]->GetTypeName(0), "Library Log");
    EXPECT_STREQ(registry.GetPlugins()[1]->GetTypeName(0), "Built-in Log");
    EXPECT_EQ(registry.GetOpenFilter(), "All Supported Files(*.blog;*.liblog)|*.blog;*.liblog|"
                                        "Library Log(*.liblog)|*.liblog|Built-in Log(*.blog)|*.blog||");

    // The refused libraries are unloaded again.
    EXPECT_EQ(dlopen(PluginPath("noexport.vxp").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
    EXPECT_EQ(dlopen(PluginPath("nullplugin.vxp").c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(PluginLibraries, SourcesAndPluginGoBackToTheLibraryBeforeItIsFreed)
{
    Boxes boxes;
    PluginMgr& registry = PluginMgr::Instance();
    EXPECT_EQ(LiveObjectsOfGoodLibrary(), 1); // the plug-in

    ASSERT_EQ(registry.SelectSourceForFile("/logs/Trace.LIBLOG", -1), 1);
    EXPECT_EQ(registry.GetCurrentPluginIndex(), 0);
    EXPECT_EQ(registry.GetCurrentTypeKind(), TypeKindFile);
    EXPECT_EQ(LiveObjectsOfGoodLibrary(), 2);

    // A named source of the library by its whole name, in any case.
    ASSERT_EQ(registry.SelectSourceForFile("library feed.MAIN", -1), 1);
    EXPECT_EQ(registry.GetCurrentTypeKind(), TypeKindNamed);
    EXPECT_EQ(LiveObjectsOfGoodLibrary(), 2);

    PluginMgr::DeleteInstance();
    EXPECT_EQ(LiveObjectsOfGoodLibrary(), -1);
}
