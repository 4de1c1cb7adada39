/*
 * Passes whenever the test program itself builds, links and starts.
 */
#include <gtest/gtest.h>

TEST(Formats, LibraryLinks)
{
    SUCCEED();
}
