/*
 * Shows a modeless progress window while a long operation runs in its caller. Create disables the
 * owner and registers the dialog with ProgressPump, and EndOwnership undoes both. The operation
 * reports through SetProgress, StepIt or OffsetPos, which also pump messages, so that a press on
 * Cancel gets through; it merely sets m_cancelled and leaves the window open. Range and position
 * live in fields, so values given before Create are applied to the bar there.
 */
#include "controls/DlgStatus.h"

#include "controls/ProgressText.h"
#include "controls/UiText.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <climits>

namespace {

constexpr int WaitMilliseconds = 90;
// Slices of the wait, so that input is handled while waiting.
constexpr unsigned WaitSlice = 10;

} // namespace

DlgStatus::DlgStatus() = default;

DlgStatus::~DlgStatus()
{
    EndOwnership();
}

bool DlgStatus::Create(wxWindow* owner, const std::string& text)
{
    m_owner.Disable(ProgressPump::OwnerOf(owner));
    if (!wxDialog::Create(owner, IDD, "Varnex - Status", wxDefaultPosition, wxDefaultSize, wxCAPTION)) {
        // The owner was disabled before the window existed, so a failed creation has to give its
        // input back.
        m_owner.Restore();
        return false;
    }
    m_created = true;
    m_progress = new wxGauge(this, IDC_PROGRESS, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_percent = new wxStaticText(this, IDC_PERCENT, "0 % of 0 entries processed.", wxDefaultPosition, wxDefaultSize,
                                 wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    m_text = new wxStaticText(this, IDC_TEXT, "What I'm doing is...", wxDefaultPosition, wxDefaultSize,
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    auto* cancel = new wxButton(this, IDC_CANCEL, "&Cancel");
    SetEscapeId(IDC_CANCEL);

    const int lineHeight = m_text->GetCharHeight();
    // Keeps room for two lines whatever the text: a character height of 16 gives 34 pixels.
    m_text->SetMinSize(wxSize(-1, 2 * lineHeight + 2));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_progress, 0, wxEXPAND | wxALL, 8);
    sizer->Add(m_percent, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(m_text, 0, wxEXPAND | wxALL, 8);
    sizer->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxBOTTOM, 8);
    SetSizer(sizer);
    SetMinClientSize(ConvertDialogToPixels(wxSize(214, 78)));
    Fit();
    ProgressPump::CentreOnOwner(this);

    Bind(wxEVT_BUTTON, &DlgStatus::OnCancel, this, IDC_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &DlgStatus::OnClose, this);

    m_text->SetLabel(ToWxString(text));
    m_progress->SetRange(std::max(1, m_maximum - m_minimum));
    SetBar(m_position);
    ProgressPump::Register(this);
    Show();
    return true;
}

void DlgStatus::EndOwnership()
{
    // Destroy and the destructor both come through here; m_created lets Unregister run only once
    // for each Create.
    if (m_created)
        ProgressPump::Unregister(this);
    m_created = false;
    // The owner gets its input back.
    m_owner.Restore();
}

bool DlgStatus::Destroy()
{
    // The owner is enabled before the dialog goes, since a disabled window cannot take the
    // activation over.
    EndOwnership();
    return wxDialog::Destroy();
}

void DlgStatus::SetText(const std::string& text)
{
    if (!m_created)
        return;
    m_text->SetLabel(ToWxString(text));
    // Paints at once, as the operation may not get back to an event loop for some time.
    m_text->Update();
}

wxString DlgStatus::GetPercentText() const
{
    return m_percent ? m_percent->GetLabel() : wxString();
}

void DlgStatus::WriteProgressText(const wxString& text)
{
    m_percent->SetLabel(text);
}

void DlgStatus::UpdateText(int position)
{
    if (!m_created)
        return;
    const wxString text = ToWxString(FormatProgressText(position, m_minimum, m_maximum));
    // An unchanged text is not set again, which spares a repaint at each step.
    if (m_percent->GetLabel() != text)
        WriteProgressText(text);
}

void DlgStatus::SetBar(int position)
{
    // The bar stays within its range.
    m_barPosition = m_maximum > m_minimum ? std::clamp(position, m_minimum, m_maximum) : m_minimum;
    if (m_created) {
        // The gauge counts from 0, so the minimum is taken off. A range of 0 to 0 gives a span of
        // 1 with value 0, an empty bar.
        const int span = std::max(1, m_maximum - m_minimum);
        m_progress->SetRange(span);
        m_progress->SetValue(std::clamp(m_barPosition - m_minimum, 0, span));
    }
}

void DlgStatus::SetRange(int max)
{
    m_minimum = 0;
    m_maximum = max;
    if (m_created)
        SetBar(m_barPosition);
    UpdateText(m_position);
    // A new range starts without the cancellation of an earlier one.
    m_cancelled = false;
}

void DlgStatus::SetStep(int step)
{
    m_step = step;
}

int DlgStatus::SetProgress(int pos)
{
    // Keeps the position as given for the text, while the bar's own is clamped to the range.
    m_position = pos;
    UpdateText(pos);
    if (!m_created)
        return 0;
    const int previous = m_barPosition;
    SetBar(pos);
    PumpMessages();
    return previous;
}

int DlgStatus::StepIt()
{
    if (!m_created)
        return 0;
    // Messages are handled before the bar position is read, so a change made by one of their
    // handlers counts.
    PumpMessages();
    const int previous = m_barPosition;
    const long long stepped = static_cast<long long>(previous) + m_step;
    // Past the end the bar starts over from the beginning.
    long long bar = stepped;
    const long long span = static_cast<long long>(m_maximum) - m_minimum;
    // With a range of 0 to 100, a step of 10 from 95 gives 105 and puts the bar at 5, while the
    // text is given 105. Landing on 100 exactly does not wrap.
    if (stepped > m_maximum)
        bar = span > 0 ? m_minimum + (stepped - m_minimum) % span : m_minimum;
    SetBar(static_cast<int>(bar));
    m_position = static_cast<int>(std::clamp<long long>(stepped, INT_MIN, INT_MAX));
    UpdateText(m_position);
    return previous;
}

int DlgStatus::OffsetPos(int delta)
{
    if (!m_created)
        return 0;
    PumpMessages();
    const int previous = m_barPosition;
    // Added in 64 bits, so the sum cannot overflow. Unlike StepIt, the bar stops at the end: 95
    // moved by 10 shows 100.
    const long long moved = static_cast<long long>(previous) + delta;
    m_position = static_cast<int>(std::clamp<long long>(moved, INT_MIN, INT_MAX));
    SetBar(m_position);
    UpdateText(m_position);
    return previous;
}

void DlgStatus::PumpMessages()
{
    if (m_created)
        ProgressPump::Pump(this);
}

int DlgStatus::WaitForHandle(Event& event)
{
    return WaitForHandle([&event](unsigned timeoutMs) { return event.Wait(timeoutMs); });
}

int DlgStatus::WaitForHandle(const std::function<bool(unsigned timeoutMs)>& wait)
{
    using Clock = std::chrono::steady_clock;
    // Taken before the messages are handled, so their time counts against the 90 milliseconds. If
    // they use it all up, the wait is still tried once with a timeout of 0.
    const Clock::time_point start = Clock::now();
    if (m_created)
        PumpMessages();
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        const auto remaining = static_cast<unsigned>(std::max<long long>(0, WaitMilliseconds - elapsed));
        if (wait(std::min(remaining, WaitSlice)))
            return 0;
        // That was the last slice, so the time is up: -1, against 0 for a wait that succeeded.
        if (remaining <= WaitSlice)
            return -1;
        // Input arrived meanwhile: handle it and wait again.
        if (m_created && wxTheApp && wxTheApp->Pending())
            PumpMessages();
    }
}

void DlgStatus::OnCancel(wxCommandEvent&)
{
    // The dialog stays until the operation ends it.
    m_cancelled = true;
}

void DlgStatus::OnClose(wxCloseEvent& event)
{
    m_cancelled = true;
    // Refusing keeps the window until the operation ends it; a close that cannot be refused goes
    // on to the default handling.
    if (event.CanVeto())
        event.Veto();
    else
        event.Skip();
}
