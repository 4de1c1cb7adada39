#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

TEST(PostMessageBox, AWorkersBoxGoesToThePosterAndNeverWaits)
{
    std::vector<std::pair<std::string, unsigned>> posted;
    const PostedMessageBoxHandler previous =
        SetPostedMessageBoxHandler([&](const std::string& text, unsigned style) { posted.emplace_back(text, style); });
    std::thread worker([] { PostMessageBox("Parsing error: x", MB_ICONERROR); });
    worker.join();
    SetPostedMessageBoxHandler(previous);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].first, "Parsing error: x");
    EXPECT_EQ(posted[0].second, static_cast<unsigned>(MB_ICONERROR));
    // Without a poster the text only goes to the debugger output.
    PostMessageBox("dropped", MB_OK);
    EXPECT_EQ(posted.size(), 1u);
}
