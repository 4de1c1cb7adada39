/*
 * Fills the recent-file list past its limit, re-adds and removes entries, and checks that a second
 * list loaded from the profile matches the first.
 */
#include "app/RecentFileList.h"

#include "platform/Profile.h"

#include <gtest/gtest.h>

TEST(RecentFileList, KeepsSixteenNewestFirstInTheSettings)
{
    RecentFileList list;
    list.Load();
    // Load may bring in entries already stored in the profile; these must go, or the sizes and
    // positions below would shift.
    while (list.Size() > 0)
        list.Remove(0);
    // Seventeen adds are one more than the list holds, so "/logs/1.log" drops out and
    // "/logs/2.log" ends at index 15.
    for (int i = 1; i <= 17; ++i)
        list.Add("/logs/" + std::to_string(i) + ".log");
    ASSERT_EQ(list.Size(), 16);
    EXPECT_EQ(list.Get(0), "/logs/17.log");
    EXPECT_EQ(list.Get(15), "/logs/2.log") << "the oldest went";
    EXPECT_EQ(list.Get(16), "");

    list.Add("/logs/9.log");
    EXPECT_EQ(list.Get(0), "/logs/9.log") << "an entry opened again moves to the front";
    EXPECT_EQ(list.Size(), 16);

    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/logs/9.log");
    RecentFileList again;
    again.Load();
    EXPECT_EQ(again.Entries(), list.Entries());

    again.Remove(0);
    EXPECT_EQ(again.Get(0), "/logs/17.log");
    EXPECT_EQ(GetProfileString("Recent File List", "File16"), "") << "the freed place is emptied";
}
