#pragma once
// Questions the UI tests ask of a page in a web view, answered by the browser in order after
// everything queued before them.

#include "ui/UiTest.h"

#include <wx/webview.h>

#include <string>

namespace uitest {

// The page's vertical scroll offset in pixels; -1 when the browser does not answer.
inline int PageScrollOffset(wxWebView* view)
{
    struct Answer {
        void OnResult(wxWebViewEvent& event)
        {
            if (event.GetClientData() == this) {
                text = event.GetString().utf8_string();
                answered = true;
            }
            event.Skip();
        }
        std::string text;
        bool answered = false;
    } answer;
    view->Bind(wxEVT_WEBVIEW_SCRIPT_RESULT, &Answer::OnResult, &answer);
    view->RunScriptAsync("String(window.scrollY)", &answer);
    const bool answered = PumpUntil([&] { return answer.answered; }, 10000);
    view->Unbind(wxEVT_WEBVIEW_SCRIPT_RESULT, &Answer::OnResult, &answer);
    return answered && !answer.text.empty() ? std::stoi(answer.text) : -1;
}

} // namespace uitest
