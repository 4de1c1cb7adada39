// A message box with a caption of its own: the handler sees the caption while that box is
// shown, and the boxes after it have the program's title again.

#include "core/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MessageBoxCaptionTest, ACaptionHoldsForItsOwnBoxOnly)
{
    std::vector<std::string> captions;
    MessageBoxHandler old = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        captions.push_back(MessageBoxCaption());
        // A box shown while another is up (a nested event loop) has its own caption.
        if (text == "outer")
            ShowMessageBox("inner", MB_OK);
        return static_cast<int>(IDOK);
    });
    EXPECT_EQ(ShowMessageBox("outer", MB_OK | MB_ICONERROR, "Regular expression parsing error"), IDOK);
    ShowMessageBox("after", MB_OK);
    SetMessageBoxHandler(old);
    const std::vector<std::string> expected = {"Regular expression parsing error", "", ""};
    EXPECT_EQ(captions, expected);
}

} // namespace
