/*
 * Saves text-log profiles and checks that a plug-in made afterwards offers each as a source type,
 * then that this plug-in takes its place among the built-in ones. The profiles go to a sandboxed
 * home folder, so each test sees only its own. The start-up test changes process-wide plug-in
 * state and resets it at the end.
 */
#include "textlogs/VarnexPluginTextLog.h"

#include "core/PluginMgr.h"
#include "formats/BuiltinPlugins.h"
#include "formats/VarnexPluginTxt.h"
#include "helpers/TempFolder.h"
#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"
#include "textlogs/TextLogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace textlogtest;
using testhelpers::TempFolder;

TEST(VarnexPluginTextLog, OneTypePerProfileInFileNameOrder)
{
    DocumentsSandbox sandbox;
    {
        VarnexPluginTextLog empty;
        EXPECT_EQ(empty.GetTypeCount(), 0);
        EXPECT_EQ(empty.CreateSource(0), nullptr);
    }
    TextLogProfile web = MakeProfile({{"Message", "Delimited", "\n"}});
    web.logSourceName = "Web";
    web.extension = "log";
    TextLogProfile app = web;
    app.logSourceName = "App";
    app.extension = "txt";
    std::string error;
    ASSERT_TRUE(web.Save(error));
    ASSERT_TRUE(app.Save(error));

    VarnexPluginTextLog plugin;
    // Web was saved first, yet App is type 0: the order does not follow the saving.
    ASSERT_EQ(plugin.GetTypeCount(), 2);
    EXPECT_STREQ(plugin.GetTypeName(0), "App");
    EXPECT_STREQ(plugin.GetTypeExtension(0), "txt");
    EXPECT_STREQ(plugin.GetTypeName(1), "Web");
    EXPECT_EQ(plugin.GetTypeKind(1), TypeKindFile);
    EXPECT_EQ(plugin.Probe(1, "x.log"), 0);
    EXPECT_STREQ(plugin.GetTypePluralName(1), "Text Log Profiles");
    // One past the last type: the name is an empty string, while CreateSource gives null.
    EXPECT_STREQ(plugin.GetTypeName(2), "");
    EXPECT_EQ(plugin.CreateSource(2), nullptr);
    EXPECT_EQ(plugin.CreateSource(-1), nullptr);

    LogSource* source = plugin.CreateSource(1);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->GetTypeName(), "Text Log File");
    // The cast is unchecked and relies on the plug-in making a FieldLog.
    EXPECT_EQ(static_cast<FieldLog*>(source)->GetProfile().logSourceName, "Web");
    plugin.DestroySource(source);
    plugin.DestroySource(nullptr);
}

TEST(VarnexPluginTextLog, JoinsTheBuiltInPluginsAtStartUp)
{
    DocumentsSandbox sandbox;
    TextLogProfile web = MakeProfile({{"Message", "Delimited", "\n"}});
    web.logSourceName = "Web";
    std::string error;
    ASSERT_TRUE(web.Save(error));

    VarnexPluginTxt text;
    // Null before the registrations; the same object makes a source for type 5 after them.
    EXPECT_EQ(text.CreateSource(5), nullptr);

    RegisterTextLogPlugins();
    RegisterBuiltinPlugins();
    // Drops any manager made earlier, so that Instance() builds one after the registrations.
    PluginMgr::DeleteInstance();
    const std::vector<VarnexPlugin*>& plugins = PluginMgr::Instance().GetPlugins();
    // Guards the indexing from the end below, where size() - 2 would wrap around.
    ASSERT_GE(plugins.size(), 2u);
    // The text plug-in first, the text-log plug-in second.
    VarnexPlugin* textLogs = plugins[plugins.size() - 1];
    EXPECT_EQ(textLogs->GetTypeCount(), 1);
    EXPECT_STREQ(textLogs->GetTypeName(0), "Web");
    // Five types are numbered 0 to 4, so type 5 can be created but is not counted.
    EXPECT_EQ(plugins[plugins.size() - 2]->GetTypeCount(), 5);

    // Type 5 of the text plug-in makes the regular-expression parsed log.
    LogSource* regex = text.CreateSource(5);
    ASSERT_NE(regex, nullptr);
    EXPECT_STREQ(regex->GetTypeName(), "Regular Expression Parsed Logs");
    text.DestroySource(regex);

    PluginMgr::DeleteInstance();
    PluginMgr::SetBuiltinPlugins({});
    SetBuiltinPluginHooks({});
}
