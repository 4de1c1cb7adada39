#pragma once
// The program's Save dialog (the desktop's file chooser) answered from a test, as a user would.

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/time.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace programtest {

// Answers the Save dialog as a user would: picks a type, types a name and presses Save (later
// Save dialogs are cancelled). The chooser's own overwrite questions are recorded and answered
// with Replace.
class SaveDialogUser : public wxTimer, public wxModalDialogHook {
public:
    // ready: the chooser is answered only once it holds (none: at once).
    SaveDialogUser(int entry, std::string name, std::function<bool()> ready = {})
        : entry_(entry), name_(std::move(name)), ready_(std::move(ready))
    {
        Register();
        Start(20);
    }
    ~SaveDialogUser() override { Unregister(); }

    std::vector<std::string> chooserAsked;
    int dialogs = 0;

protected:
    // The file dialog's ShowModal passes here, and so does the dialog's it calls.
    int Enter(wxDialog* dialog) override
    {
        if (auto* save = dynamic_cast<wxFileDialog*>(dialog); save && depth_++ == 0) {
            dialog_ = save;
            ++dialogs;
            acted_ = false;
            typed_ = false;
            pressed_ = 0;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dynamic_cast<wxFileDialog*>(dialog) && depth_ > 0 && --depth_ == 0)
            dialog_ = nullptr;
    }
    void Notify() override
    {
        using Mapped = int (*)(void*);
        const auto mapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        // The chooser answers its buttons once it is on the screen.
        if (!dialog_ || !dialog_->IsModal() || acted_ || !mapped || !mapped(dialog_->GetHandle()))
            return;
        if (ready_ && !ready_())
            return;
        if (dialogs > 1) {
            acted_ = true;
            dialog_->EndModal(wxID_CANCEL);
            return;
        }
        using Callback = void (*)();
        using Connect = unsigned long (*)(void*, const char*, Callback, void*, void*, int);
        using ButtonOf = void* (*)(void*, int);
        using Click = void (*)(void*);
        const auto connect = reinterpret_cast<Connect>(dlsym(RTLD_DEFAULT, "g_signal_connect_data"));
        const auto buttonOf = reinterpret_cast<ButtonOf>(dlsym(RTLD_DEFAULT, "gtk_dialog_get_widget_for_response"));
        const auto click = reinterpret_cast<Click>(dlsym(RTLD_DEFAULT, "gtk_button_clicked"));
        ASSERT_TRUE(connect && buttonOf && click);
        // The type and the name first, then Save. The chooser ignores Save until its name field
        // knows its folder, which it learns in its own time: pressed again while it stays.
        if (!typed_) {
            typed_ = true;
            dialog_->SetFilterIndex(entry_);
            dialog_->SetFilename(wxString::FromUTF8(name_));
            connect(dialog_->GetHandle(), "confirm-overwrite", reinterpret_cast<Callback>(&OnConfirmOverwrite), this,
                    nullptr, 0);
            return;
        }
        const wxLongLong now = wxGetLocalTimeMillis();
        if (pressed_ != 0 && now - pressed_ < 500)
            return;
        pressed_ = now;
        constexpr int accept = -3; // GTK_RESPONSE_ACCEPT: the Save button
        void* save = buttonOf(dialog_->GetHandle(), accept);
        ASSERT_NE(save, nullptr);
        click(save);
    }

private:
    static int OnConfirmOverwrite(void* chooser, void* data)
    {
        using GetName = char* (*)(void*);
        using Free = void (*)(void*);
        const auto getName = reinterpret_cast<GetName>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
        const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
        char* name = getName ? getName(chooser) : nullptr;
        static_cast<SaveDialogUser*>(data)->chooserAsked.push_back(name ? name : "");
        if (release)
            release(name);
        return 1; // GTK_FILE_CHOOSER_CONFIRMATION_ACCEPT_FILENAME: replace
    }

    int entry_;
    std::string name_;
    std::function<bool()> ready_;
    wxFileDialog* dialog_ = nullptr;
    int depth_ = 0;
    bool typed_ = false;
    wxLongLong pressed_ = 0;
    bool acted_ = false;
};

} // namespace programtest
