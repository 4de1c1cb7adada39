#pragma once
// Message boxes from code that must not know the user interface. The UI installs a handler
// that shows the box (captioned with the application's title, or with the caption the box
// was given) and answers the button pressed; without one, the text goes to the debugger
// output and the default answer is given (the choice that changes nothing). Call on the UI
// thread only.

#include <functional>
#include <string>

enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDRETRY = 4,
    IDYES = 6,
    IDNO = 7,
};

using MessageBoxHandler = std::function<int(const std::string& text, unsigned style)>;

// Shows the box and answers IDOK, IDCANCEL, IDRETRY, IDYES or IDNO.
int ShowMessageBox(const std::string& text, unsigned style);

// The same with a caption of its own in place of the program's title.
int ShowMessageBox(const std::string& text, unsigned style, const std::string& caption);

// The caption of the box being shown on this thread: empty for the program's title. Handlers
// read it while they show the box.
const std::string& MessageBoxCaption();

// Installs the handler and answers the one it replaces (empty: the default).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// A box from a worker thread: queued for the UI thread, which shows it later; the worker
// never waits. The UI installs the poster; without one, the text goes to the debugger output.
// Any thread.
using PostedMessageBoxHandler = std::function<void(const std::string& text, unsigned style)>;
void PostMessageBox(const std::string& text, unsigned style);
PostedMessageBoxHandler SetPostedMessageBoxHandler(PostedMessageBoxHandler handler);
