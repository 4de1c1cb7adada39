// Ferrowick.vxp beside this executable, loaded by the real plug-in registry: its types, a vendor
// log opened, indexed and read through it, and everything given back before it is unloaded.

#include "core/LogEntryPtr.h"
#include "core/PluginMgr.h"
#include "helpers/QorvLogWriter.h"
#include "helpers/RarIviWriter.h"
#include "helpers/TempFolder.h"
#include "platform/ProgramPath.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <string>

namespace {

class FerrowickLibrary : public ::testing::Test {
protected:
    void TearDown() override { PluginMgr::DeleteInstance(); }

    // The library's plug-in: the only one (no built-in plug-ins are installed here).
    VarnexPlugin* Plugin()
    {
        const auto& plugins = PluginMgr::Instance().GetPlugins();
        return plugins.size() == 1 ? plugins[0] : nullptr;
    }
};

} // namespace

TEST_F(FerrowickLibrary, OffersBothTypes)
{
    VarnexPlugin* plugin = Plugin();
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->GetTypeCount(), 2);
    EXPECT_STREQ(plugin->GetTypeName(0), "RarIvi Log File");
    EXPECT_STREQ(plugin->GetTypeName(1), "QORV Log File");
    EXPECT_STREQ(plugin->GetTypeExtension(1), "qorvLog");
    EXPECT_EQ(PluginMgr::Instance().GetOpenFilter(),
              "All Supported Files(*.RarIvi;*.qorvLog)|*.RarIvi;*.qorvLog|RarIvi Log File(*.RarIvi)|*.RarIvi|"
              "QORV Log File(*.qorvLog)|*.qorvLog||");
}

TEST_F(FerrowickLibrary, VendorLogOpensIndexesAndReadsThroughTheRegistry)
{
    testqorv::LogFile log(3);
    log.Topic(1, "Net", "Sock");
    testqorv::Message m;
    m.function3.text = "Send";
    m.message3.text = "sent {} bytes";
    m.parameters = std::string("\xFF", 1);
    m.substitutions = {testqorv::S3("42")};
    m.topic = 1;
    log.Add(m);
    testhelpers::TempFolder folder;
    for (const char* name : {"a.qorvlog", "b.QORVLOG", "c.QorvLog"}) {
        const std::string path = folder / name;
        testhelpers::TempFolder::Write(path, log.Bytes());
        PluginMgr& registry = PluginMgr::Instance();
        ASSERT_EQ(registry.SelectSourceForFile(path, -1), 1) << name;
        LogSource* source = registry.GetCurrentSource();
        EXPECT_STREQ(source->GetTypeName(), "QORV.qorvlog");
        ASSERT_EQ(source->Open(path.c_str()), nullptr);
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(source->GetEntryCount(), 2u);
        LogEntryPtr entry(source);
        ASSERT_TRUE(source->ReadEntry(1, entry.get(), -1));
        EXPECT_STREQ(entry->GetColumnText(0), "Send: sent 42 bytes");
        EXPECT_STREQ(entry->GetColumnText(3), "Sock");
        // The library's own formatter highlights its pages (this program installed none).
        EXPECT_NE(std::string(entry->GetColumnHtml(0)).find("<span class='n'>42</span>"), std::string::npos)
            << entry->GetColumnHtml(0);
    }
}

TEST_F(FerrowickLibrary, RegistryGivesEverythingBackBeforeUnloading)
{
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_EQ(registry.SelectSourceForFile("/logs/x.qorvlog", -1), 1);
    const std::string library = GetProgramFolder() + "/Ferrowick.vxp";
    void* loaded = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    dlclose(loaded);
    PluginMgr::DeleteInstance();
    EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(FerrowickLibrary, RarIviFileOpensThroughTheRegistry)
{
    testrarivi::File file(10);
    testrarivi::Line line;
    line.message = "hello";
    line.functionName = "Fn";
    file.Add(line);
    testhelpers::TempFolder folder;
    const std::string path = folder / "trace.RARIVI";
    testhelpers::TempFolder::Write(path, file.Bytes());
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_EQ(registry.SelectSourceForFile(path, -1), 1);
    LogSource* source = registry.GetCurrentSource();
    EXPECT_STREQ(source->GetTypeName(), "QORV.Rarivi");
    ASSERT_EQ(source->Open(path.c_str()), nullptr);
    ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(source->GetEntryCount(), 1u);
    LogEntryPtr entry(source);
    ASSERT_TRUE(source->ReadEntry(0, entry.get(), -1));
    EXPECT_STREQ(entry->GetColumnText(0), "Fn: hello");
}
