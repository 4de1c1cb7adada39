/*
 * Checks that texts handed out by ReturnText stay readable while the caller still holds them, both
 * beside a second returned text and while another thread asks for a thousand more.
 */
#include "core/ReturnedText.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

TEST(ReturnedText, TwoTextsHeldAtOnceStayIntact)
{
    const char* name = ReturnText(std::string_view("name"));
    const char* value = ReturnText(std::string("value"));
    EXPECT_STREQ(name, "name");
    EXPECT_STREQ(value, "value");
}

TEST(ReturnedText, AnotherThreadNeverOverwritesThisThreadsText)
{
    const char* mine = ReturnText(std::string_view("mine"));
    std::thread other([] {
        for (int i = 0; i < 1000; ++i)
            ReturnText("theirs " + std::to_string(i));
    });
    other.join();
    EXPECT_STREQ(mine, "mine");
}
