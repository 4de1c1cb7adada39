// The Filter Settings pane in the running program: ticking, applying, toggling and clearing
// filters, numbered and quick filters, reuse of results, the user variables prompt, the editor's
// text rules and the search by expression.

#include "ProgramTestSupport.h"

#include "app/FilterDialogs.h"
#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "app/ToolkitKeys.h"
#include "controls/CtrlHtml.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "filters/FilterMgr.h"
#include "filters/ResultSet.h"
#include "helpers/ScopedEnv.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewCommandIds.h"

#include <wx/combobox.h>
#include <wx/modalhook.h>

#include <filesystem>

namespace {

// Answers the user variables dialog: sets the first value and presses OK (or Cancel).
class VariablesAnswer : public wxModalDialogHook {
public:
    VariablesAnswer() { Register(); }
    ~VariablesAnswer() override { Unregister(); }
    std::string value;
    bool ok = true;
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* variables = dynamic_cast<DlgUserVariables*>(dialog);
        if (!variables)
            return wxID_NONE;
        ++shown;
        variables->CallAfter([this, variables] {
            variables->GetFirstInput()->SetValue(ToWxString(value));
            if (ok) {
                wxCommandEvent press(wxEVT_BUTTON, wxID_OK);
                variables->ProcessWindowEvent(press);
            } else {
                variables->EndModal(wxID_CANCEL);
            }
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

class FilterPaneTest : public programtest::ProgramFixture {
protected:
    testhelpers::TempFolder home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    PaneFilters* pane = nullptr;
    ViewLogFile* view = nullptr;

    // A log of 30 lines "pane line 0" .. "pane line 29" open as a text log, and the groups
    // "First" (A, B) and "Second" (C with a user variable).
    void OpenWithFilters(bool emptyFolder = false)
    {
        if (emptyFolder)
            std::filesystem::create_directories(home / "Documents/Varnex/Filters");
        const std::string log = Log("pane.log", 30);
        Start({});
        ASSERT_TRUE(frame->OpenFile(log, -1, "Text Log"));
        ASSERT_TRUE(WaitForIndex());
        pane = frame->GetFiltersPane();
        view = frame->GetView();
        ASSERT_NE(pane, nullptr);
        if (emptyFolder)
            return;
        FilterMgr& filters = FilterMgr::Instance();
        filters.GetGroups().clear();
        const int first = filters.AddGroup("First");
        filters.AddFilter(first, "A", "$Text contains \"line 1\"");
        filters.AddFilter(first, "B", "// B\n$Text ends_with \"line 2\"\n");
        const int second = filters.AddGroup("Second");
        filters.AddFilter(second, "C", "$Text ends_with %who");
        for (FilterMgr::FilterGroupInfo& group : filters.GetGroups())
            group.modified = false;
        filters.SetPromptForVariables(3);
        pane->FillFilterList();
        pane->RefreshVariables(filters);
        uitest::PumpEvents();
    }

    bool WaitForFilter(long count)
    {
        return uitest::PumpUntil(
            [&] { return !FilterMgr::Instance().IsPipelineRunning() && view->GetItemCount() == count; });
    }
    // Waits until a run has ended and its end has been shown ("n of m entries filtered.").
    bool WaitForFilterEnd(const std::string& status)
    {
        return uitest::PumpUntil([&] {
            return !FilterMgr::Instance().IsPipelineRunning() &&
                   frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress) == status;
        });
    }
    std::string Key() const { return FilterMgr::Instance().GetCurrentKey(); }
    bool Active() const { return FilterMgr::Instance().GetCurrentResultSet() != nullptr; }

    // The selected and focused row, the status bar's entry and both panes show one entry; the
    // Attributes pane's values are those given.
    void ExpectShown(unsigned entry, const std::vector<std::string>& attributeValues)
    {
        const long item = view->GetNextItem(-1, ListNextSelected);
        ASSERT_GE(item, 0);
        EXPECT_EQ(view->GetSelectedCount(), 1);
        EXPECT_EQ(view->ItemToEntry(static_cast<int>(item)), entry);
        EXPECT_EQ(view->GetNextItem(-1, ListNextFocused), item);
        EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneEntry), EntryNumberText(static_cast<int>(entry)));
        const std::string& page = frame->GetMessagePane()->GetHtmlView()->GetHtml();
        EXPECT_NE(page.find(">" + std::to_string(entry) + "<"), std::string::npos) << page;
        std::vector<std::string> values;
        CListCtrlEx* attributes = frame->GetAttributesPane()->GetList();
        for (long row = 0; row < attributes->GetItemCount(); ++row)
            values.push_back(ToUtf8(attributes->GetItemText(row, 1)));
        EXPECT_EQ(values, attributeValues);
    }
};

} // namespace

TEST_F(FilterPaneTest, TickedFiltersToggleAsOneAndClearBackToTheRange)
{
    OpenWithFilters();
    ASSERT_EQ(pane->GetRowCount(), 3);
    EXPECT_EQ(pane->GetRowLabel(0), "A");
    EXPECT_EQ(pane->GetRowLabel(2), "C");

    pane->SetRowChecked(0, true);
    EXPECT_EQ(pane->GetSelectedRow(), 0) << "ticking with no selection selects the row";
    pane->SetRowChecked(1, true);
    Command(ID_FILTER_TOGGLE);
    // "line 1", "line 10" .. "line 19" and "line 2".
    ASSERT_TRUE(WaitForFilter(11 + 1));
    EXPECT_EQ(Key(), "A OR B");
    EXPECT_NE(ToUtf8(frame->GetTitle()).find("Filter [A OR B]"), std::string::npos);

    view->GoToEntry(12, true);
    Command(ID_FILTER_TOGGLE);
    EXPECT_FALSE(Active());
    EXPECT_EQ(view->GetItemCount(), 30);
    EXPECT_EQ(view->GetNextItem(-1, ListNextSelected), 12) << "the selected entry stays selected";
    EXPECT_EQ(Key(), "A OR B") << "the key survives the clear";

    // Ticking a box while a filter is active clears it.
    Command(ID_FILTER_TOGGLE);
    ASSERT_TRUE(WaitForFilter(12));
    pane->SetRowChecked(1, false);
    EXPECT_FALSE(Active());
}

// However the filter goes off, the status no longer counts its result.
TEST_F(FilterPaneTest, TheStatusCountsTheIndexOnceTheFilterIsOff)
{
    OpenWithFilters();
    const auto statusIs = [this](const std::string& text) {
        return uitest::PumpUntil([&] {
            return frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress) == text &&
                   frame->GetStatusText() == text;
        });
    };
    enum class Off { Untick, None, Toggle };
    for (const Off off : {Off::Untick, Off::None, Off::Toggle}) {
        SCOPED_TRACE(off == Off::Untick ? "last box unticked" : off == Off::None ? "None" : "F4");
        pane->SetRowChecked(0, true);
        Command(ID_FILTER_TOGGLE);
        ASSERT_TRUE(WaitForFilterEnd("11 of 30 entries filtered."));
        if (off == Off::Untick)
            pane->SetRowChecked(0, false);
        else
            Command(off == Off::None ? ID_FILTER_NONE : ID_FILTER_TOGGLE);
        EXPECT_FALSE(Active());
        EXPECT_TRUE(statusIs("30 entries indexed.")) << frame->GetStatusText();
        pane->SetRowChecked(0, false);
    }
}

TEST_F(FilterPaneTest, NumberedFiltersCheckOnlyTheirRowAndNoneClears)
{
    OpenWithFilters();
    pane->SetRowChecked(0, true);
    Command(ID_FILTER_FIRST + 1); // Ctrl+2: B
    ASSERT_TRUE(WaitForFilter(1));
    EXPECT_EQ(Key(), "B");
    EXPECT_FALSE(pane->IsRowChecked(0));
    EXPECT_TRUE(pane->IsRowChecked(1));

    Command(ID_FILTER_NONE);
    EXPECT_FALSE(Active());
    EXPECT_EQ(view->GetItemCount(), 30);
    Command(ID_FILTER_NONE);
    EXPECT_FALSE(Active()) << "None without a filter changes nothing";

    Command(ID_FILTER_FIRST + 8); // no ninth filter
    EXPECT_FALSE(Active());
    for (int row = 0; row < pane->GetRowCount(); ++row)
        EXPECT_FALSE(pane->IsRowChecked(row));
}

TEST_F(FilterPaneTest, SameFilterAgainReusesItsResultUntilAVariableChanges)
{
    OpenWithFilters();
    Command(ID_FILTER_FIRST);
    ASSERT_TRUE(WaitForFilter(11));
    const std::shared_ptr<ResultSet> first = FilterMgr::Instance().GetCurrentResultSet();
    Command(ID_FILTER_NONE);
    Command(ID_FILTER_FIRST);
    ASSERT_TRUE(WaitForFilter(11));
    EXPECT_EQ(FilterMgr::Instance().GetCurrentResultSet(), first) << "reused and resumed";

    FilterMgr::UserVariables values{{"who", "7"}};
    FilterMgr::Instance().ReplaceVariableValues(values);
    Command(ID_FILTER_NONE);
    Command(ID_FILTER_FIRST);
    ASSERT_TRUE(WaitForFilter(11));
    EXPECT_NE(FilterMgr::Instance().GetCurrentResultSet(), first) << "computed anew";
}

TEST_F(FilterPaneTest, QuickFilterAndTheUntouchedQuickFilter)
{
    OpenWithFilters();
    // Nothing ticked, nothing selected, the quick filter untouched: F4 only opens the editor.
    Command(ID_FILTER_TOGGLE);
    EXPECT_FALSE(Active());
    CtrlBelEdit* editor = pane->GetEditor();
    EXPECT_EQ(editor->GetSelectedText(), editor->GetText());

    pane->ApplyQuickFilter(L"$Text ends_with \"line 5\"");
    ASSERT_TRUE(WaitForFilter(1));
    EXPECT_EQ(Key(), "Quick(ad hoc) filter");
    EXPECT_EQ(pane->GetSelectedRow(), -1);
    EXPECT_EQ(ToUtf8(editor->GetText()), "$Text ends_with \"line 5\"");
}

TEST_F(FilterPaneTest, SelectingFiltersMovesTextBetweenEditorAndFilters)
{
    OpenWithFilters();
    CtrlBelEdit* editor = pane->GetEditor();
    pane->SelectRow(0);
    EXPECT_EQ(ToUtf8(editor->GetText()), "// A\n$Text contains \"line 1\"\n");
    pane->SelectRow(1);
    EXPECT_EQ(pane->GetGroupHeader(FilterMgr::Instance().GetGroups()[0].id), "First")
        << "selecting without typing marks nothing";

    editor->SetText("// B\n$Text ends_with \"line 3\"\n");
    pane->SelectRow(-1);
    EXPECT_EQ(pane->GetGroupHeader(FilterMgr::Instance().GetGroups()[0].id), "First*");
    EXPECT_EQ(FilterMgr::Instance().GetGroups()[0].filters[1]->text, "// B\n$Text ends_with \"line 3\"\n");
    EXPECT_EQ(ToUtf8(editor->GetText()), "//Quick(ad hoc) filter\n");

    editor->SetText("x");
    pane->SelectRow(2);
    pane->SelectRow(-1);
    EXPECT_EQ(ToUtf8(editor->GetText()), "// Quick(ad hoc) filter\nx\n");
}

TEST_F(FilterPaneTest, VariablesArePromptedAndShownInTheirTab)
{
    OpenWithFilters();
    CustomComboList* variables = pane->GetVariablesList();
    ASSERT_EQ(variables->GetItemCount(), 1);
    EXPECT_EQ(ToUtf8(variables->GetItemText(0, 0)), "who");

    // Another name in use, the count unchanged: the tab shows the new name, not the stale one.
    FilterMgr::FilterExpressionInfo& c = *FilterMgr::Instance().GetGroups()[1].filters[0];
    c.text = "$Text ends_with %other";
    pane->RefreshVariables(FilterMgr::Instance());
    ASSERT_EQ(variables->GetItemCount(), 1);
    EXPECT_EQ(ToUtf8(variables->GetItemText(0, 0)), "other");
    c.text = "$Text ends_with %who";
    pane->RefreshVariables(FilterMgr::Instance());

    FilterMgr::Instance().SetPromptForVariables(2);
    dialogs.Stop(); // the answer below ends the dialogs
    VariablesAnswer answer;
    answer.ok = false;
    Command(ID_FILTER_FIRST + 2);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(Active()) << "Cancel applies nothing";

    answer.ok = true;
    answer.value = "line 7";
    Command(ID_FILTER_FIRST + 2);
    ASSERT_TRUE(WaitForFilter(1));
    EXPECT_EQ(answer.shown, 2);
    EXPECT_EQ(ToUtf8(variables->GetItemText(0, 1)), "line 7");
    EXPECT_EQ(FilterMgr::Instance().GetUserVariables().at("who"), "line 7");

    // Shift+F4 prompts once, also with "First Use".
    FilterMgr::Instance().SetPromptForVariables(1);
    Command(ID_FILTER_NONE);
    pane->SetRowChecked(2, true);
    answer.value = "line 8";
    Command(ID_FILTER_TOGGLE_SHIFT);
    ASSERT_TRUE(WaitForFilter(1));
    EXPECT_EQ(answer.shown, 3);
}

TEST_F(FilterPaneTest, ExpressionSearchGoesBothWaysAndColumnsReachTheEditor)
{
    OpenWithFilters();
    CtrlBelEdit* editor = pane->GetEditor();
    EXPECT_EQ(editor->GetSymbols().Columns().count(L"$Text"), 1u);
    view->GoToEntry(5, true);
    editor->SetText("$Text ends_with \"0\"");
    pane->FindExpression(false);
    EXPECT_EQ(view->GetNextItem(-1, ListNextSelected), 10);
    pane->FindExpression(false);
    EXPECT_EQ(view->GetNextItem(-1, ListNextSelected), 20);
    pane->FindExpression(true);
    EXPECT_EQ(view->GetNextItem(-1, ListNextSelected), 10);
    EXPECT_FALSE(view->GetFindSettings().booleanExpression) << "the view's settings stay";

    Command(ID_FILE_CLOSE);
    EXPECT_TRUE(editor->GetSymbols().Columns().empty());
}

TEST_F(FilterPaneTest, AnEmptyFiltersFolderStartsWithAnUnnamedGroup)
{
    OpenWithFilters(true);
    ASSERT_EQ(FilterMgr::Instance().GetGroups().size(), 1u);
    EXPECT_EQ(FilterMgr::Instance().GetGroups()[0].label, "[Unnamed Group]");
    ASSERT_EQ(pane->GetRowCount(), 1);
    EXPECT_EQ(pane->GetRowLabel(0), "[Unnamed Filter]");
    EXPECT_EQ(ToUtf8(pane->GetEditor()->GetText()), "// [Unnamed Filter]\n");
}

TEST_F(FilterPaneTest, ShiftedDigitsChooseTheirFiltersWhateverTheToolkitCallsTheKey)
{
    OpenWithFilters();
    FilterMgr& filters = FilterMgr::Instance();
    const int group = filters.GetGroups()[1].id;
    for (int i = 3; i < 11; ++i)
        filters.AddFilter(group, "F" + std::to_string(i + 1), "$Text ends_with \"line " + std::to_string(i) + "\"");
    pane->FillFilterList();
    ASSERT_EQ(pane->GetRowCount(), 11);
    const int digitZero = DigitOfHardwareKey(19) == 0 ? 19 : -1; // the 0 key of the usual X keymap
    if (digitZero < 0)
        GTEST_SKIP() << "the display's keymap has no 0 key at its usual place";
    // Ctrl+Shift+0 arrives as ")" with the 0 key's hardware code: filter 10.
    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.SetEventObject(frame);
    key.m_keyCode = ')';
    key.m_uniChar = ')';
    key.m_controlDown = true;
    key.m_shiftDown = true;
    key.m_rawFlags = static_cast<wxUint32>(digitZero);
    frame->ProcessWindowEvent(key);
    ASSERT_TRUE(WaitForFilter(1));
    EXPECT_EQ(Key(), "F10");
    EXPECT_TRUE(pane->IsRowChecked(9));
}

TEST_F(FilterPaneTest, AfterAFilterRunTheRememberedEntryIsTheRowThePanesAndTheStatusBarShow)
{
    // Every seventh row is an error; the bookmarked entry 20,000 is not, so it joins the rows
    // only with the bookmarks, when the run ends, while the run has passed it long before.
    testhelpers::LogFileWriter writer(folder / "errors.csv");
    std::string text = "Text,Level\n";
    for (int i = 0; i < 60000; ++i)
        text += "row " + std::to_string(i) + (i % 7 == 0 ? ",ERROR\n" : ",info\n");
    writer.Append(text);
    Start({});
    ASSERT_TRUE(frame->OpenFile(writer.Path(), -1, ""));
    ASSERT_TRUE(WaitForIndex());
    pane = frame->GetFiltersPane();
    view = frame->GetView();
    view->SetIncludeBookmarks(true);
    constexpr unsigned kept = 20000;
    view->GoToEntry(kept, true);
    view->ToggleBookmark();
    view->GoToEntry(30000, true);
    view->ToggleBookmark();
    view->GoToEntry(kept, true);

    pane->ApplyQuickFilter(L"$Level == \"ERROR\"");
    ASSERT_TRUE(WaitForFilter(60000 / 7 + 1 + 2));
    uitest::PumpEvents();

    // The selected row, the status bar and both panes show one entry.
    ExpectShown(kept, {"info"});

    // An entry that does not join is stood in for by the next row early in the run; when the
    // bookmark before it joins, the selection stays on that row's entry.
    Command(ID_FILTER_NONE);
    view->GoToEntry(kept + 1, true);
    pane->ApplyQuickFilter(L"$Level == \"ERROR\" // again");
    ASSERT_TRUE(WaitForFilter(60000 / 7 + 1 + 2));
    uitest::PumpEvents();
    ExpectShown(20006, {"ERROR"});
}

TEST_F(FilterPaneTest, AfterFilterByToggleOrAQuickFilterTheSelectedRowIsTheRememberedEntryThePanesShow)
{
    // The service is "dns" on every thirteenth row from entry 1 (1, 14, 27 .. 196), the level
    // "ERROR" on every fifth.
    testhelpers::LogFileWriter writer(folder / "services.tsv");
    std::string text = "time\tservice\tlevel\tmessage\n";
    for (int i = 0; i < 200; ++i) {
        const std::string service = i % 13 == 1 ? "dns" : "web";
        text += "10:00:" + std::to_string(i) + "\t" + service + "\t" + (i % 5 == 0 ? "ERROR" : "info") +
                "\tmessage number " + std::to_string(i) + " from " + service + "\n";
    }
    writer.Append(text);
    Start({});
    ASSERT_TRUE(frame->OpenFile(writer.Path(), -1, ""));
    ASSERT_TRUE(WaitForIndex());
    pane = frame->GetFiltersPane();
    view = frame->GetView();
    ASSERT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetColumnName(1), "service");
    const auto shown = [](unsigned entry) {
        const std::string service = entry % 13 == 1 ? "dns" : "web";
        return std::vector<std::string>{"10:00:" + std::to_string(entry), service, entry % 5 == 0 ? "ERROR" : "info"};
    };
    const std::string dnsRows = "16 of 200 entries filtered.";

    const auto filterBy = [this] {
        wxCommandEvent event(wxEVT_MENU, ID_VIEW_FILTER_BY_FIRST + 1);
        ASSERT_TRUE(view->GetEventHandler()->ProcessEvent(event));
    };

    // Filter By on the service of entry 1, the second row: entry 1 is the result's first row.
    view->GoToEntry(1, true);
    filterBy();
    ASSERT_TRUE(WaitForFilterEnd(dnsRows));
    ExpectShown(1, shown(1));
    // Again from entry 14, the range's fifteenth row: the cached result, whose second row it is.
    Command(ID_FILTER_TOGGLE);
    view->GoToEntry(14, true);
    filterBy();
    ASSERT_TRUE(WaitForFilterEnd(dnsRows));
    ExpectShown(14, shown(14));

    // Off and on again (F4): the entry selected meanwhile; one the result does not hold gives
    // the next one it holds, one beyond its last gives its last row.
    const std::vector<std::pair<unsigned, unsigned>> toggles = {{27, 27}, {15, 27}, {196, 196}, {199, 196}};
    for (const auto& [selected, expected] : toggles) {
        SCOPED_TRACE("entry " + std::to_string(selected) + " selected");
        Command(ID_FILTER_TOGGLE);
        ASSERT_FALSE(Active());
        view->GoToEntry(selected, true);
        Command(ID_FILTER_TOGGLE);
        ASSERT_TRUE(WaitForFilterEnd(dnsRows));
        ExpectShown(expected, shown(expected));
    }

    // A quick filter, computed anew and then from its cached result.
    for (unsigned selected : {30u, 35u}) {
        SCOPED_TRACE("entry " + std::to_string(selected) + " selected");
        Command(ID_FILTER_TOGGLE);
        ASSERT_FALSE(Active());
        view->GoToEntry(selected, true);
        pane->ApplyQuickFilter(L"$level == \"ERROR\"");
        ASSERT_TRUE(WaitForFilterEnd("40 of 200 entries filtered."));
        ExpectShown(selected, shown(selected));
    }
}

// A range moved to begin earlier leaves every cached result a stretch in front still to
// filter. A result applied again shows the rows it has at once, with the remembered entry
// selected, and the matches of that stretch then come in front of them: the selection, the
// focus and the mark move on with the entry, which stays in view and in the panes.
TEST_F(FilterPaneTest, MatchesPutInFrontOfAReusedResultMoveTheSelectedEntryWithItsRow)
{
    Start({});
    pane = frame->GetFiltersPane();
    view = frame->GetView();
    FilterMgr& filters = FilterMgr::Instance();
    filters.GetGroups().clear();
    const int group = filters.AddGroup("Rows");
    filters.AddFilter(group, "all", "$Text contains \"row\"");
    filters.AddFilter(group, "odd", "$Text ends_with \"odd\"");
    filters.SetPromptForVariables(3);
    pane->FillFilterList();
    const auto waitFor = [&](unsigned rows, unsigned entries) {
        const std::string status = Thousands(rows) + " of " + Thousands(entries) + " entries filtered.";
        const bool ended = uitest::PumpUntil([&] {
            return !filters.IsPipelineRunning() && !view->IsFilterBusy() &&
                   frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress) == status &&
                   view->GetItemCount() == static_cast<long>(rows);
        });
        uitest::PumpEvents();
        return ended;
    };
    // Fifty entries, and ten thousand times as many: a stretch of ten batches, still being
    // filtered when the rows are shown.
    for (const unsigned scale : {1u, 10000u}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        testhelpers::LogFileWriter writer(folder / ("rows-" + std::to_string(scale) + ".txt"));
        std::string text;
        for (unsigned i = 0; i < 50 * scale; ++i)
            text += "row " + std::to_string(i) + (i % 2 ? " odd\n" : " even\n");
        writer.Append(text);
        ASSERT_TRUE(frame->OpenFile(writer.Path(), -1, "Text File"));
        ASSERT_TRUE(WaitForIndex());

        view->ApplyRangeChoice(20 * scale, 40 * scale - 1);
        Command(ID_FILTER_FIRST);
        ASSERT_TRUE(waitFor(20 * scale, 20 * scale));
        Command(ID_FILTER_FIRST + 1);
        ASSERT_TRUE(waitFor(10 * scale, 20 * scale));
        view->ApplyRangeChoice(10 * scale, 30 * scale - 1);
        ASSERT_TRUE(waitFor(10 * scale, 20 * scale));
        const unsigned kept = 25 * scale | 1;
        view->GoToEntry(kept, true);
        uitest::PumpEvents();

        // "all" again: its cached rows begin at 20 * scale, and the stretch from 10 * scale
        // comes in front of them.
        Command(ID_FILTER_FIRST);
        ASSERT_TRUE(waitFor(20 * scale, 20 * scale));
        const long item = view->GetNextItem(-1, ListNextSelected);
        EXPECT_EQ(item, static_cast<long>(kept - 10 * scale));
        EXPECT_EQ(view->GetSelectedCount(), 1);
        EXPECT_EQ(view->ItemToEntry(static_cast<int>(item)), kept);
        EXPECT_EQ(view->GetNextItem(-1, ListNextFocused), item);
        EXPECT_EQ(view->GetSelectionMark(), item);
        EXPECT_GE(item, view->GetTopIndex());
        EXPECT_LT(item, view->GetTopIndex() + view->GetCountPerPage());
        EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneEntry), EntryNumberText(static_cast<int>(kept)));
        const std::string page = frame->GetMessagePane()->GetHtmlView()->GetText(false);
        EXPECT_NE(page.find("row " + std::to_string(kept) + " odd"), std::string::npos) << page;
        EXPECT_EQ(ToUtf8(view->GetItemText(item, 0)), "row " + std::to_string(kept) + " odd");
        Command(ID_FILTER_NONE);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
