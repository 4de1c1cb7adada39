// A refresh of a filtered log and the commands around it, each run whole: keys and commands
// pressed while a refresh runs act on the rows it leaves, and the auto-refresh timer's tick that
// comes while a copy or an export waits for events (its progress window, the question a copy of
// more than 1,000 rows asks) does not refresh under the rows being walked, which would switch
// the filter off and on and drop the selection halfway.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/UiText.h"
#include "filters/ResultSet.h"
#include "ui/ClipboardLock.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <fstream>
#include <sstream>

namespace {

using testhelpers::LogFileWriter;

std::string Line(std::size_t n)
{
    return "2024-05-01 10:00:00 " + std::string(n % 3 == 0 ? "ERROR" : "info") + " request " + std::to_string(n);
}

// The rows' texts as Copy and the text export write them: rows first to last of the filter.
std::string FilteredRows(std::size_t first, std::size_t last, const char* lineEnd)
{
    std::string text;
    for (std::size_t row = first; row <= last; ++row)
        text += Line(3 * row) + lineEnd;
    return text;
}

class RefreshReentryTest : public programtest::ProgramFixture {
protected:
    ViewLogFile* View() { return frame->GetView(); }

    // A log of the given lines, every third an error, opened and filtered by the errors.
    void OpenFiltered(std::size_t lines)
    {
        LogFileWriter log(folder / ("live-" + std::to_string(lines) + ".log"));
        std::string bytes;
        for (std::size_t n = 0; n < lines; ++n)
            bytes += Line(n) + "\n";
        log.Append(bytes);
        Start({});
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForIndex());
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
        ASSERT_TRUE(WaitForFilteredRows((lines + 2) / 3));
    }

    // The auto-refresh timer's tick, handled with whatever else waits for the UI thread.
    void QueueTimerTick()
    {
        frame->CallAfter([this] {
            wxTimer timer(frame, FrameMain::AutoRefreshTimer);
            wxTimerEvent tick(timer);
            frame->ProcessWindowEvent(tick);
        });
    }
};

} // namespace

TEST_F(RefreshReentryTest, KeysAndCopyPressedWhileARefreshRunsActOnTheFilteredRowsItLeaves)
{
    uitest::ClipboardLock clipboard;
    ASSERT_NO_FATAL_FAILURE(OpenFiltered(300));
    View()->GoToEntry(30, true);
    uitest::PumpEvents();
    ASSERT_EQ(View()->GetNextItem(-1, ListNextSelected), 10);

    // Pressed while the refresh runs: they wait for it.
    wxWindow* canvas = View()->GetCanvas();
    frame->CallAfter([canvas] { uitest::SendKey(canvas, WXK_DOWN, wxMOD_SHIFT); });
    frame->CallAfter([this] {
        wxCommandEvent copy(wxEVT_MENU, ID_EDIT_COPY);
        frame->ProcessWindowEvent(copy);
    });
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForFilteredRows(100));
    uitest::PumpEvents();

    // The selection was extended over the filtered rows, and those were copied.
    EXPECT_EQ(uitest::ClipboardText(), FilteredRows(10, 11, "\r\n"));
}

TEST_F(RefreshReentryTest, TheAutoRefreshTickWaitsWhileACopyOrAnExportWalksTheRows)
{
    uitest::ClipboardLock clipboard;
    enum class Action { Copy, Export };
    struct Case {
        const char* what;
        std::size_t rows;
        Action action;
    };
    // 1,000 rows are copied with the progress window; more ask first; an export of more than
    // 999 shows the progress window too.
    const Case cases[] = {
        {"copy with progress", 1000, Action::Copy},
        {"copy after the question", 1500, Action::Copy},
        {"export with progress", 1200, Action::Export},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(OpenFiltered(3 * c.rows));
        // The question is a real modal dialog, which handles what waits before it is answered.
        int asked = 0;
        SetMessageBoxHandler([this, &asked](const std::string&, unsigned) {
            ++asked;
            wxDialog question(frame, wxID_ANY, "Question");
            question.CallAfter([&question] { question.EndModal(wxID_YES); });
            question.ShowModal();
            return static_cast<int>(IDYES);
        });
        View()->SelectAllItems();
        uitest::PumpEvents();
        ASSERT_EQ(View()->GetSelectedCount(), static_cast<int>(c.rows));

        QueueTimerTick();
        const std::string path = folder / "selection.txt";
        if (c.action == Action::Copy) {
            Command(ID_EDIT_COPY);
            EXPECT_EQ(asked, c.rows > 1000 ? 1 : 0);
            EXPECT_EQ(uitest::ClipboardText(), FilteredRows(0, std::min<std::size_t>(c.rows, 1000) - 1, "\r\n"));
        } else {
            frame->SaveSelectionAs(path, 5);
            std::ifstream file(path);
            std::ostringstream written;
            written << file.rdbuf();
            EXPECT_EQ(written.str(), FilteredRows(0, c.rows - 1, "\r\n"));
        }
        // The tick that waited comes with the next one.
        EXPECT_EQ(View()->GetSelectedCount(), static_cast<int>(c.rows));
        frame->Close(true);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !frameAlive; }));
        programtest::FreshUser::ForgetProcessState();
        if (HasFatalFailure())
            return;
    }
}
