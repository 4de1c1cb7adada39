#include "core/NullLogSource.h"
#include "core/LogEntryPtr.h"

#include <gtest/gtest.h>

TEST(NullLogSource, OpensOnNothingAndAnswersNothing)
{
    LogSource& source = NullLogSource::Instance();
    EXPECT_EQ(&source, &NullLogSource::Instance());
    EXPECT_STREQ(source.GetTypeName(), "NULL");
    // Success, as an empty text, yet nothing is open.
    ASSERT_NE(source.Open("/var/log/syslog"), nullptr);
    EXPECT_STREQ(source.Open("/var/log/syslog"), "");
    EXPECT_STREQ(source.Reopen(""), "");
    EXPECT_FALSE(source.IsOpen());
    EXPECT_STREQ(source.GetPath(), "");
    EXPECT_STREQ(source.GetDescription(), "");

    bool called = false;
    auto progress = [](int, unsigned, void* context) {
        *static_cast<bool*>(context) = true;
        return 1;
    };
    EXPECT_TRUE(source.BuildIndex(false, progress, &called));
    EXPECT_FALSE(called);

    EXPECT_EQ(source.GetPropertyCount(), 0);
    EXPECT_EQ(source.GetOptionCount(), 0);
    EXPECT_EQ(source.GetOptionChoiceCount(0), 0);
    EXPECT_EQ(source.GetColumnCount(), 0);
    EXPECT_STREQ(source.GetColumnName(0), "");
    EXPECT_EQ(source.GetColumnIcon(0), nullptr);
    EXPECT_EQ(source.GetTimeColumn(), 0);
    EXPECT_EQ(source.GetContextColumn(), 0);
    EXPECT_EQ(source.GetEntryCount(), 0u);
    EXPECT_EQ(source.GetEntryTypeCount(), 0);
    EXPECT_EQ(source.GetEntryTypeIcon(0), nullptr);
    EXPECT_EQ(source.CountEntriesOfType(0), 0);
    EXPECT_EQ(source.CheckFileChange(), 0);
    EXPECT_FALSE(source.UseFixedFont());
    EXPECT_EQ(source.GetBookmarkCount(), 0);
    int entryIndex = 7;
    EntryTime time = 0;
    int sequence = 0;
    EXPECT_EQ(source.GetBookmark(0, entryIndex, time, sequence), nullptr);
    source.DeleteEntry(nullptr);
}

TEST(NullLogSource, ItsEntriesKeepEmptyTexts)
{
    LogEntryPtr entry(&NullLogSource::Instance());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(NullLogSource::Instance().ReadEntry(5, entry.get(), -1));
    for (int column : {-1, 0, 3}) {
        EXPECT_STREQ(entry->GetColumnText(column), "");
        EXPECT_STREQ(entry->GetColumnHtml(column), "");
        EXPECT_STREQ(entry->GetColumnRawText(column), "");
        EXPECT_EQ(entry->GetColumnColor(column), 0u);
    }
    EXPECT_EQ(entry->GetEntryType(), 0);
    EXPECT_EQ(entry->GetIndent(), 0);
    EXPECT_EQ(entry->GetTime(), 0u);
    EXPECT_EQ(entry->GetSequence(), 0);
}
