// The process-wide pointer of a source class when a second source of the class lives beside the
// current one for a while.

#include "formats/CsvLog.h"
#include "formats/TxtLog.h"

#include <gtest/gtest.h>

#include <memory>

TEST(CurrentSource, ASecondSourceNeverTakesThePointerAndItPassesToTheOldestStillAlive)
{
    ASSERT_EQ(TxtLog::Current(), nullptr);
    auto open = std::make_unique<TxtLog>();
    EXPECT_EQ(TxtLog::Current(), open.get());
    {
        // Made beside the open one and let go again: the open one keeps its pointer.
        TxtLog beside;
        EXPECT_EQ(TxtLog::Current(), open.get());
    }
    EXPECT_EQ(TxtLog::Current(), open.get());

    // The one that has the pointer goes first: the other takes it, and then nobody.
    auto later = std::make_unique<TxtLog>();
    open.reset();
    EXPECT_EQ(TxtLog::Current(), later.get());
    later.reset();
    EXPECT_EQ(TxtLog::Current(), nullptr);

    // One after the other, as the registry makes them.
    auto first = std::make_unique<CsvLog>();
    EXPECT_EQ(CsvLog::Current(), first.get());
    first.reset();
    auto second = std::make_unique<CsvLog>();
    EXPECT_EQ(CsvLog::Current(), second.get());
}
