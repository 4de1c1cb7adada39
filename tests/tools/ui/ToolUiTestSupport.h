#pragma once
// What the tools' UI tests share: a view over a generated source, the answers to the modal
// dialogs and message boxes the commands show, and the boxes' texts.

#include "tools/ToolTestSource.h"
#include "tools/ui/ToolUi.h"
#include "view/ViewTestFrame.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/timer.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tooltest {

// Hands every modal dialog that opens to the next queued handler; a dialog no handler expects,
// or one its handler left open, is cancelled and its title remembered, so nothing waits for a
// user. Every dialog is ended at once, so none is seen twice.
class ModalDriver : public wxTimer {
public:
    ModalDriver() { Start(30); }
    ~ModalDriver() override { Stop(); }
    std::deque<std::function<void(wxDialog&)>> handlers;
    std::vector<std::string> unexpected;

    void Notify() override
    {
        // A handler that waits for something pumps events, this timer's too.
        if (inHandler_)
            return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || !dialog->IsModal())
                continue;
            if (handlers.empty()) {
                unexpected.push_back(dialog->GetTitle().utf8_string());
                dialog->EndModal(wxID_CANCEL);
                continue;
            }
            auto handler = std::move(handlers.front());
            handlers.pop_front();
            inHandler_ = true;
            handler(*dialog);
            inHandler_ = false;
            // A handler that failed before ending its dialog must not leave the test waiting.
            if (dialog->IsModal()) {
                unexpected.push_back("left open: " + dialog->GetTitle().utf8_string());
                dialog->EndModal(wxID_CANCEL);
            }
            return;
        }
    }

private:
    bool inHandler_ = false;
};

struct Box {
    std::string text;
    std::string caption;
    unsigned style;
};

class ToolUiFixture : public ::testing::Test {
protected:
    ToolTestSource source;
    ViewTestFrame* frame = nullptr;
    std::vector<Box> boxes;
    // The answer of the next boxes (AnswerOk when empty).
    std::deque<int> answers;
    ModalDriver modal;

    void SetUp() override
    {
        toolui::SetToolMessageBoxHandler(
            [this](wxWindow*, const std::string& text, const std::string& caption, unsigned style) {
                boxes.push_back({text, caption, style});
                if (answers.empty())
                    return int(toolui::AnswerOk);
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            });
        frame = new ViewTestFrame;
    }

    void TearDown() override
    {
        frame->CloseSource();
        frame->Destroy();
        uitest::PumpEvents();
        toolui::SetToolMessageBoxHandler({});
        toolui::SetToolSavePathHandler({});
        toolui::SetFilterBusyProbe({});
    }

    void Open()
    {
        frame->Open(&source);
        ASSERT_TRUE(uitest::PumpUntil([this] { return frame->view->GetItemCount() == long(source.rows.size()); }));
        ASSERT_TRUE(uitest::PumpUntil([this] { return !frame->view->GetIndexThread()->IsRunning(); }));
    }

    void AddRow(const std::string& message, double seconds, const std::string& thread = "T", int indent = 0)
    {
        source.rows.push_back({message, thread, Seconds(seconds), indent});
    }

    std::vector<long> SelectedItems() const
    {
        std::vector<long> items;
        for (long i = frame->view->GetNextItem(-1, ListNextSelected); i >= 0;
             i = frame->view->GetNextItem(i, ListNextSelected))
            items.push_back(i);
        return items;
    }
};

} // namespace tooltest
