// Plug-in libraries for the registry's test, built three times:
//   TEST_PLUGIN_GOOD       a working plug-in with a file type and a named source,
//   TEST_PLUGIN_NOEXPORT   a library without DestroyVarnexPlugin,
//   TEST_PLUGIN_NULLPLUGIN a library whose CreateVarnexPlugin makes nothing.

#include "core/VarnexPlugin.h"
#include "helpers/StubLogSource.h"

#include <atomic>

namespace {

// Counts the entries, sources and plug-ins alive in this library: their constructors add one,
// their destructors take one away. The variable has internal linkage, so each library built from
// this code has a count of its own.
std::atomic<int> liveObjects{0};

class TestEntry : public LogEntry {
public:
    TestEntry() { ++liveObjects; }
    ~TestEntry() override { --liveObjects; }
    void Clear() override {}
    const char* GetColumnText(int) override { return "library entry"; }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }
};

class TestSource : public StubLogSource {
public:
    TestSource() { ++liveObjects; }
    ~TestSource() override { --liveObjects; }
    const char* GetTypeName() override { return "Library Log"; }
    bool IsOpen() override { return false; }
    const char* GetPropertyName(int) override { return "Invalid Property"; }
    const char* GetOptionName(int) override { return "Invalid Option"; }
    int GetColumnCount() override { return 1; }
    const char* GetColumnName(int) override { return "Message"; }
    const char* GetColumnLabel(int) override { return "Message"; }
    LogEntry* CreateEntry() override { return new TestEntry; }
    int CountEntriesOfType(int) override { return 0; }
    const char* GetBookmark(unsigned, int&, EntryTime&, int&) override { return ""; }
};

class TestPlugin : public VarnexPlugin {
public:
    TestPlugin() { ++liveObjects; }
    ~TestPlugin() override { --liveObjects; }
    int GetTypeCount() override { return 2; }
    int GetTypeKind(int t) override { return t == 0 ? TypeKindFile : TypeKindNamed; }
    int Probe(int, const char*) override { return 0; }
    const char* GetTypePluralName(int t) override { return t == 0 ? "Library Logs" : "Library Feeds"; }
    const char* GetTypeName(int t) override { return t == 0 ? "Library Log" : "Library Feed"; }
    // A named source is chosen by type name and extension together: "Library Feed" and "Main"
    // answer to "library feed.MAIN" in the registry's test.
    const char* GetTypeExtension(int t) override { return t == 0 ? "liblog" : "Main"; }
    LogSource* CreateSource(int t) override { return t == 0 || t == 1 ? new TestSource : nullptr; }
    // Frees the source in the library that allocated it, through the virtual destructor, which
    // also lowers the count.
    void DestroySource(LogSource* source) override { delete source; }
};

} // namespace

#if defined(TEST_PLUGIN_GOOD) || defined(TEST_PLUGIN_NOEXPORT)
// Also built without its counterpart DestroyVarnexPlugin, so that the registry's test meets a
// library in which the lookup of that name fails.
VARNEX_PLUGIN_EXPORT VarnexPlugin* CreateVarnexPlugin()
{
    return new TestPlugin;
}
#endif

#if defined(TEST_PLUGIN_GOOD)
VARNEX_PLUGIN_EXPORT void DestroyVarnexPlugin(VarnexPlugin* plugin)
{
    // Has to run while the library is still loaded, since the destructor's code lives in it.
    delete plugin;
}
#endif

#if defined(TEST_PLUGIN_NULLPLUGIN)
VARNEX_PLUGIN_EXPORT VarnexPlugin* CreateVarnexPlugin()
{
    // The library loads and both names resolve; only the null result tells that there is no
    // plug-in.
    return nullptr;
}

VARNEX_PLUGIN_EXPORT void DestroyVarnexPlugin(VarnexPlugin* plugin)
{
    delete plugin;
}
#endif

// How many objects of this library live, for the test to see that everything went back.
VARNEX_PLUGIN_EXPORT int TestPluginLiveObjects()
{
    // The registry's test finds this function by its name with dlsym, so the two must be renamed
    // together.
    return liveObjects.load();
}
