// The program's message boxes as the toolkit shows them and a user answers them: the colour
// dialog's expression errors, with Retry and Cancel on leaving the field and with OK alone on OK.

#include "ProgramTestSupport.h"

#include "app/AppStartup.h"
#include "app/FrameIds.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "view/DlgColorByRegEx.h"

#include <wx/combobox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <dlfcn.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// The toolkit's answers of a message dialog's buttons.
constexpr int ResponseOk = -5;
constexpr int ResponseCancel = -6;
constexpr int ResponseClose = -7;
constexpr int ResponseYes = -8;
constexpr int ResponseNo = -9;
constexpr int MessageError = 3; // the error kind of box

// Answers the toolkit's message boxes as a user would, by a press on one of the buttons it
// shows, and notes each box: its caption, its text, its buttons' names and its kind.
class BoxUser : public wxTimer, public wxModalDialogHook {
public:
    struct Box {
        std::string caption;
        std::string text;
        std::vector<std::string> buttons;
        int kind = -1;
    };

    BoxUser()
    {
        Register();
        Start(20);
    }
    ~BoxUser() override { Unregister(); }

    bool BoxUp() const { return box_ != nullptr; }

    std::vector<Box> shown;
    // The buttons to press, one a box.
    std::deque<int> presses;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            box_ = box;
            noted_ = false;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == box_)
            box_ = nullptr;
    }
    void Notify() override
    {
        using Mapped = int (*)(void*);
        using ButtonOf = void* (*)(void*, int);
        using Label = const char* (*)(void*);
        using Title = const char* (*)(void*);
        using Get = void (*)(void*, const char*, ...);
        using Click = void (*)(void*);
        const auto mapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        const auto buttonOf = reinterpret_cast<ButtonOf>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
        const auto label = reinterpret_cast<Label>(dlsym(RTLD_DEFAULT, "gtk_button_get_label"));
        const auto title = reinterpret_cast<Title>(dlsym(RTLD_DEFAULT, "gtk_window_get_title"));
        const auto get = reinterpret_cast<Get>(dlsym(RTLD_DEFAULT, "g_object_get"));
        const auto click = reinterpret_cast<Click>(dlsym(RTLD_DEFAULT, "gtk_button_clicked"));
        ASSERT_TRUE(mapped && buttonOf && label && title && get && click);
        void* handle = box_ ? box_->GetHandle() : nullptr;
        if (!handle || noted_ || !mapped(handle))
            return;
        noted_ = true;
        Box box;
        const char* caption = title(handle);
        box.caption = caption ? caption : "";
        box.text = ToUtf8(box_->GetMessage());
        for (const int response : {ResponseOk, ResponseYes, ResponseNo, ResponseCancel, ResponseClose}) {
            void* button = buttonOf(handle, response);
            if (!button)
                continue;
            // The name without its mnemonic mark.
            std::string name = label(button) ? label(button) : "";
            std::erase(name, '_');
            box.buttons.push_back(name);
        }
        get(handle, "message-type", &box.kind, static_cast<void*>(nullptr));
        shown.push_back(box);
        // A box the test did not expect fails it, and goes away all the same.
        int response = ResponseCancel;
        if (presses.empty()) {
            ADD_FAILURE() << "an unexpected box: " << box.text;
        } else {
            response = presses.front();
            presses.pop_front();
        }
        void* press = buttonOf(handle, response);
        EXPECT_NE(press, nullptr) << "no button " << response;
        click(press ? press : buttonOf(handle, ResponseOk));
    }

private:
    wxMessageDialog* box_ = nullptr;
    bool noted_ = false;
};

// Acts in the colour dialog when it opens, then cancels it.
class ColourDialogUser : public wxModalDialogHook {
public:
    explicit ColourDialogUser(std::function<void(DlgColorByRegEx&)> act) : act_(std::move(act)) { Register(); }
    ~ColourDialogUser() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* colour = dynamic_cast<DlgColorByRegEx*>(dialog)) {
            colour->CallAfter([this, colour] {
                act_(*colour);
                if (colour->IsModal())
                    colour->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(DlgColorByRegEx&)> act_;
};

class MessageBoxesTest : public programtest::ProgramFixture {};

// An expression that does not compile, left with Tab: the error box offers Retry, which gives
// the field the focus again, and Cancel, which leaves it where it went. On OK the box has OK
// alone and the dialog stays open with the focus in the field.
TEST_F(MessageBoxesTest, TheColourDialogsExpressionErrorOffersRetryAndCancel)
{
    Start({Log("colours.log", 20)});
    ASSERT_TRUE(WaitForIndex());
    // The program's own boxes, answered on the screen; the fixture would end them unseen.
    dialogs.Stop();
    struct ProgramBoxes {
        MessageBoxHandler fixtures = SetMessageBoxHandler({});
        ProgramBoxes() { InstallUiMessageBoxes(); }
        ~ProgramBoxes() { SetMessageBoxHandler(fixtures); }
    } programBoxes;
    BoxUser user;
    bool checked = false;
    bool keyboard = true;
    ColourDialogUser colour([&](DlgColorByRegEx& dialog) {
        wxComboBox* field = dialog.GetExpressionBox();
        wxWindow* syntaxButton = dialog.FindWindow(1018);
        ASSERT_NE(syntaxButton, nullptr);
        const auto inField = [field] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == field || focus->GetParent() == field);
        };
        // A click gives the dialog the keyboard, as a user's does.
        wxUIActionSimulator sim;
        dialog.Raise();
        sim.MouseMove(field->GetScreenRect().GetLeftTop() + wxPoint(20, field->GetSize().y / 2));
        uitest::PumpEvents();
        sim.MouseClick();
        if (!uitest::PumpUntil(inField)) {
            keyboard = false;
            return;
        }
        field->SetValue("(abc");

        user.presses.push_back(ResponseOk);
        sim.Char(WXK_TAB);
        EXPECT_TRUE(uitest::PumpUntil([&] { return user.shown.size() == 1 && !user.BoxUp() && inField(); }))
            << "Retry gives the field the focus again";

        user.presses.push_back(ResponseCancel);
        sim.Char(WXK_TAB);
        EXPECT_TRUE(uitest::PumpUntil(
            [&] { return user.shown.size() == 2 && !user.BoxUp() && wxWindow::FindFocus() == syntaxButton; }))
            << "Cancel leaves the focus where it went";
        EXPECT_EQ(ToUtf8(field->GetValue()), "(abc");
        EXPECT_TRUE(dialog.IsModal());

        user.presses.push_back(ResponseOk);
        uitest::ClickButton(&dialog, wxID_OK);
        EXPECT_TRUE(uitest::PumpUntil([&] { return user.shown.size() == 3 && !user.BoxUp() && inField(); }));
        EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
        checked = true;
    });
    Command(ID_COLOR_REGEX);
    if (!keyboard)
        GTEST_SKIP() << "the display gave the keyboard focus to another window";
    EXPECT_TRUE(checked);
    EXPECT_EQ(user.shown.size(), 3u);
    for (std::size_t i = 0; i < user.shown.size(); ++i) {
        const BoxUser::Box& box = user.shown[i];
        SCOPED_TRACE("box " + std::to_string(i + 1));
        EXPECT_EQ(box.caption, "Regular expression parsing error");
        EXPECT_NE(box.text.find("\nError=5, "), std::string::npos) << box.text;
        if (i < 2) {
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"Retry", "Cancel"}));
            EXPECT_EQ(box.kind, MessageError);
        } else {
            EXPECT_EQ(box.buttons, (std::vector<std::string>{"OK"}));
            EXPECT_NE(box.kind, MessageError);
        }
    }
}

} // namespace
