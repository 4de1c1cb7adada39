/*
 * Checks the plugin's fixed answers about its two log types, and that a source made by
 * CreateSource starts closed and goes back through DestroySource.
 */
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/VarnexPluginFwk.h"

#include <gtest/gtest.h>

TEST(VendorPlugin, FixedAnswers)
{
    VarnexPluginFwk plugin;
    EXPECT_EQ(plugin.GetTypeCount(), 2);
    for (int t : {0, 1}) {
        EXPECT_EQ(plugin.GetTypeKind(t), 0);
        EXPECT_STREQ(plugin.GetTypePluralName(t), plugin.GetTypeName(t));
    }
    EXPECT_STREQ(plugin.GetTypeName(0), "RarIvi Log File");
    EXPECT_STREQ(plugin.GetTypeName(1), "QORV Log File");
    EXPECT_STREQ(plugin.GetTypeExtension(0), "RarIvi");
    EXPECT_STREQ(plugin.GetTypeExtension(1), "qorvLog");
    // An index outside 0 and 1 gives an empty string, not null, which EXPECT_STREQ would tell
    // apart.
    EXPECT_STREQ(plugin.GetTypeName(2), "");
    EXPECT_STREQ(plugin.GetTypeExtension(-1), "");
    EXPECT_STREQ(plugin.GetTypePluralName(7), "");
    EXPECT_EQ(plugin.Probe(1, "/no/such/file.qorvlog"), 0);
    EXPECT_EQ(plugin.CreateSource(2), nullptr);
    plugin.DestroySource(nullptr);

    LogSource* source = plugin.CreateSource(1);
    // Fatal, as the next lines dereference the source.
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->GetTypeName(), "QORV.qorvlog");
    EXPECT_FALSE(source->IsOpen());
    plugin.DestroySource(source);
}
