/*
 * Ties the two handles of a slider to the first and last entry of a range and keeps the labels
 * around it in step. ShowModal runs Start, which reads the source's size, lays the window out and
 * sets the handles from begin and end, so the caller fills those two first. The slider reports its
 * handles to OnRangeNotify, which writes and places the labels under them; OnSize places
 * everything else and then asks the slider for a new report. OK copies the handles back into begin
 * and end, while Cancel leaves both as they were.
 */
#include "view/DlgViewRange.h"

#include "controls/CtrlRange.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogSource.h"
#include "platform/Time.h"
#include "platform/WinTypes.h"

#include <wx/button.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <sstream>

namespace {

constexpr int Margin = 11;

std::string Thousands(unsigned value)
{
    std::ostringstream out;
    WriteThousands(value, out);
    return out.str();
}

} // namespace

std::string FormatRangeTime(unsigned long long fileTime)
{
    SYSTEMTIME st{};
    // A time that cannot be converted gives an empty text, and so a blank label.
    if (!FileTimeToSystemTime(U64ToFileTime(fileTime), st))
        return {};
    // Room to spare: four fields at a WORD's limit of 65535 take 23 characters and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    return text;
}

DlgViewRange::DlgViewRange(LogSource* source, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Range", wxDefaultPosition, wxSize(520, 250),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source)
{
    // The dialog owns its child windows and deletes them, so the members are plain pointers.
    // Places given as 0 here are filled in by OnSize.
    total_ = new wxStaticText(this, 1054, "Total Range");
    new wxStaticText(this, wxID_ANY, "0", wxPoint(Margin, 34));
    totalEnd_ = new wxStaticText(this, 1045, "", wxPoint(0, 34));
    firstTime_ = new wxStaticText(this, 1048, "", wxPoint(Margin, 52));
    lastTime_ = new wxStaticText(this, 1049, "", wxPoint(0, 52));
    slider_ = new CtrlRange;
    slider_->Create(0, wxRect(Margin, 72, 400, 22), this, 1042);
    beginLabel_ = new wxStaticText(this, 1047, "");
    endLabel_ = new wxStaticText(this, 1046, "");
    beginTime_ = new wxStaticText(this, 1050, "");
    endTime_ = new wxStaticText(this, 1051, "");
    separator_ = new wxStaticLine(this, 1052);
    viewable_ = new wxStaticText(this, 1053, "Viewable Range");
    new wxButton(this, wxID_OK, "OK");
    new wxButton(this, wxID_CANCEL, "Cancel");
    SetMinSize(wxSize(360, 250));
    Bind(wxEVT_CTRLRANGE_NOTIFY, &DlgViewRange::OnRangeNotify, this);
    Bind(wxEVT_SIZE, &DlgViewRange::OnSize, this);
}

DlgViewRange::~DlgViewRange() = default;

wxStaticText* DlgViewRange::GetLabel(int id) const
{
    // Null for an id that is absent or belongs to another kind of window, such as the separator's
    // 1052.
    return dynamic_cast<wxStaticText*>(FindWindow(id));
}

int DlgViewRange::ShowModal()
{
    Start();
    const int result = wxDialog::ShowModal();
    // Saved whichever button ended the dialog; the window is only hidden by then, not destroyed.
    WindowPlacement(this, "Range Dialog").Save();
    return result;
}

std::string DlgViewRange::EntryTime(unsigned entry)
{
    // A scratch entry for this one read. If it cannot be had or read, the label stays blank.
    LogEntryPtr read(source_);
    if (!read || !source_->ReadEntry(entry, read.get(), -1))
        return {};
    return FormatRangeTime(read->GetTime());
}

void DlgViewRange::Start()
{
    const unsigned count = source_ ? source_->GetEntryCount() : 0;
    // Signed and wider than the count, so an empty source gives -1 and not 4294967295.
    const long long lastEntry = static_cast<long long>(count) - 1;
    // The slider counts in int; larger sources stop at its limit.
    slider_->SetRange(static_cast<int>(std::min<long long>(lastEntry, INT_MAX)));
    slider_->RecalcLayout();
    totalEnd_->SetLabel(ToWxString(count > 0 ? Thousands(count - 1) : std::string("-1")));
    // The count is tested too, because EntryTime(count - 1) would wrap round on an empty source.
    hasTime_ = source_ && source_->GetTimeColumn() >= 0 && count > 0;
    if (hasTime_) {
        firstTime_->SetLabel(ToWxString(EntryTime(0)));
        lastTime_->SetLabel(ToWxString(EntryTime(count - 1)));
    }
    for (wxWindow* label : {static_cast<wxWindow*>(firstTime_), static_cast<wxWindow*>(lastTime_),
                            static_cast<wxWindow*>(beginTime_), static_cast<wxWindow*>(endTime_)})
        label->Show(hasTime_);
    WindowPlacement(this, "Range Dialog").Restore();
    wxSizeEvent size(GetSize());
    // Called directly, since a Restore that leaves the size unchanged need not send a size event.
    // hasTime_ is already set, as the slider's report at the end of OnSize depends on it.
    OnSize(size);
    const long long first = std::max<long long>(static_cast<int>(begin), 0);
    // The end may lie past the source: 4294967295 with 1000 entries becomes 999. An empty source
    // gives -1 here, which the clamp below turns into 0.
    const long long last = std::min<long long>(static_cast<long long>(end), lastEntry);
    slider_->SetValues(static_cast<int>(std::min<long long>(first, INT_MAX)),
                       static_cast<int>(std::clamp<long long>(last, 0, INT_MAX)));
}

void DlgViewRange::OnRangeNotify(RangeNotifyEvent& event)
{
    const RangeNotification& r = event.record;
    // Negative values, as an empty source's range may give, are shown as entry 0.
    beginLabel_->SetLabel(ToWxString(Thousands(static_cast<unsigned>(std::max(r.start, 0)))));
    endLabel_->SetLabel(ToWxString(Thousands(static_cast<unsigned>(std::max(r.end, 0)))));
    const int top = r.endBottom + 6;
    // Right-aligned to the begin handle, but never out of the dialog at its left edge.
    beginLabel_->SetPosition(wxPoint(std::max(Margin, r.startLeft - beginLabel_->GetBestSize().x), top));
    endLabel_->SetPosition(wxPoint(r.endRight, top));
    // Each report reads two entries from the source, so sources without times skip this. The times
    // stand 15 pixels below the numbers.
    if (hasTime_) {
        beginTime_->SetLabel(ToWxString(EntryTime(static_cast<unsigned>(std::max(r.start, 0)))));
        endTime_->SetLabel(ToWxString(EntryTime(static_cast<unsigned>(std::max(r.end, 0)))));
        beginTime_->SetPosition(wxPoint(std::max(Margin, r.startLeft - beginTime_->GetBestSize().x), r.endBottom + 21));
        endTime_->SetPosition(wxPoint(r.endRight, r.endBottom + 21));
    }
    for (wxStaticText* label : {beginLabel_, endLabel_, beginTime_, endTime_})
        label->SetSize(label->GetBestSize());
}

void DlgViewRange::OnSize(wxSizeEvent& event)
{
    event.Skip();
    const wxSize client = GetClientSize();
    const int right = client.x - Margin;
    wxWindow* ok = FindWindow(wxID_OK);
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    // The constructor makes the buttons last, so once both are found the children used below exist
    // as well.
    if (!ok || !cancel)
        return;
    const wxSize button = cancel->GetBestSize();
    // Placed from the right edge, both at Cancel's size: with a client width of 520 and buttons 80
    // wide, Cancel starts at 429 and OK at 341.
    cancel->SetSize(right - button.x, client.y - Margin - button.y, button.x, button.y);
    ok->SetSize(right - button.x - 8 - button.x, client.y - Margin - button.y, button.x, button.y);
    const int buttonsTop = client.y - Margin - button.y;
    total_->SetPosition(wxPoint((client.x - total_->GetBestSize().x) / 2, Margin));
    // The 90 pixels kept free on the right are for the last entry's number and time. A client
    // width of 520 gives 520 - 22 - 90 = 408.
    slider_->SetSize(Margin, 72, std::max(40, client.x - 2 * Margin - 90), 22);
    // GetRight is the last pixel inside the slider, so the labels start one further on.
    const int sliderRight = slider_->GetRect().GetRight() + 1;
    totalEnd_->SetSize(totalEnd_->GetBestSize());
    totalEnd_->SetPosition(wxPoint(sliderRight, 74));
    lastTime_->SetSize(lastTime_->GetBestSize());
    lastTime_->SetPosition(wxPoint(sliderRight, 52));
    // wx 3.2 may lay a dialog out at a pixel or two before it has its size.
    separator_->SetSize(Margin, buttonsTop - 34, std::max(1, client.x - 2 * Margin), 2);
    viewable_->SetPosition(wxPoint((client.x - viewable_->GetBestSize().x) / 2, buttonsTop - 28));
    // The handles moved with the slider's width; its report makes OnRangeNotify put their labels
    // back under them.
    slider_->NotifyParent();
}

bool DlgViewRange::TransferDataFromWindow()
{
    // wxDialog calls this on OK, before it closes. Both values are entry numbers and the end is
    // included: all of 1000 entries is 0 to 999.
    begin = static_cast<unsigned>(std::max(slider_->GetValues().start, 0));
    end = static_cast<unsigned>(std::max(slider_->GetValues().end, 0));
    return true;
}
