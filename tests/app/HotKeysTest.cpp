/*
 * Checks the hot key list in two stages: MakeHotKeyRows turns accelerator entries and a naming
 * function into rows, and DlgHotKeys shows such rows in a list control. The second test skips the
 * first stage and hands the dialog rows chosen for their width.
 */
#include "app/DlgHotKeys.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>

TEST(HotKeys, EachNamedCommandIsOneRowWithAllItsKeysAndItsPrompt)
{
    // Command 110 comes twice with 6450 between, so its keys must be joined by command, not by
    // adjacency. The rows expected, 206 then 110, follow this order, not number or name.
    std::vector<wxAcceleratorEntry> keys = {
        wxAcceleratorEntry(wxACCEL_CTRL, 'O', 206),
        wxAcceleratorEntry(wxACCEL_NORMAL, WXK_F5, 110),
        wxAcceleratorEntry(wxACCEL_CTRL, '0', 6450),
        wxAcceleratorEntry(wxACCEL_SHIFT, WXK_F5, 110),
    };
    const auto namer = [](int command) -> CommandText {
        if (command == 206)
            return {"Range Settings...", "Sets the range."};
        if (command == 110)
            return {"Entry Details", ""};
        // Command 6450 gets an empty name, so four entries with three commands give two rows.
        return {};
    };
    const std::vector<HotKeyRow> rows = MakeHotKeyRows(keys, namer);
    ASSERT_EQ(rows.size(), 2u) << "a command without a name is left out";
    EXPECT_EQ(rows[0].command, "Range Settings...");
    EXPECT_EQ(rows[0].keys, "Ctrl+O");
    EXPECT_EQ(rows[0].description, "Sets the range.");
    EXPECT_EQ(rows[1].command, "Entry Details");
    EXPECT_EQ(rows[1].keys, "F5, Shift+F5");
    EXPECT_EQ(rows[1].description, "");

    auto frame = uitest::MakeFrame();
    DlgHotKeys dialog(frame.get(), rows);
    ASSERT_EQ(dialog.GetList()->GetItemCount(), 2);
    EXPECT_EQ(dialog.GetList()->GetItemText(1, 1), "F5, Shift+F5");
}

// The command names and keys are never cut at this desktop's font, and the dialog opens wide
// enough to show every column.
TEST(HotKeys, CommandsAndKeysAreReadWhole)
{
    const std::vector<HotKeyRow> rows = {
        {"Column Search - case insensitive with a longer name", "Ctrl+Shift+Alt+9, Ctrl+Shift+F12", "Filter 6."},
        {"Go", "F5", ""},
    };
    auto frame = uitest::MakeFrame();
    DlgHotKeys dialog(frame.get(), rows);
    wxListCtrl* list = dialog.GetList();
    // Only command and keys must fit; the description's width is not checked here.
    for (int column = 0; column < 2; ++column) {
        const wxString text = list->GetItemText(0, column);
        EXPECT_GT(list->GetColumnWidth(column), list->GetTextExtent(text).x) << text;
    }
    // Sizes the list without showing the dialog, so the client width read below is current.
    dialog.Layout();
    int total = 0;
    for (int column = 0; column < list->GetColumnCount(); ++column)
        total += list->GetColumnWidth(column);
    EXPECT_LE(total, list->GetClientSize().x);
}
