#pragma once
// "Range": narrows the entries the view shows with a two-handle slider over the whole source,
// showing the entry numbers (and times, when the source has a time column) at both ends of the
// whole source and of the chosen range.

#include <wx/dialog.h>

#include <string>

class CtrlRange;
class LogSource;
class RangeNotifyEvent;
class wxStaticText;

// An entry's time as the range dialog shows it: "HH:mm:ss." and three digits of milliseconds.
std::string FormatRangeTime(unsigned long long fileTime);

class DlgViewRange : public wxDialog {
public:
    DlgViewRange(LogSource* source, wxWindow* parent);
    ~DlgViewRange() override;

    // In: the view's range; out (after OK): the range chosen.
    unsigned begin = 0;
    unsigned end = 0;

    int ShowModal() override;
    CtrlRange* GetSlider() const { return slider_; }
    wxStaticText* GetLabel(int id) const;

private:
    void Start();
    void OnRangeNotify(RangeNotifyEvent& event);
    void OnSize(wxSizeEvent& event);
    bool TransferDataFromWindow() override;
    std::string EntryTime(unsigned entry);

    LogSource* source_;
    CtrlRange* slider_ = nullptr;
    wxStaticText* totalEnd_ = nullptr;   // 1045
    wxStaticText* firstTime_ = nullptr;  // 1048
    wxStaticText* lastTime_ = nullptr;   // 1049
    wxStaticText* beginLabel_ = nullptr; // 1047
    wxStaticText* endLabel_ = nullptr;   // 1046
    wxStaticText* beginTime_ = nullptr;  // 1050
    wxStaticText* endTime_ = nullptr;    // 1051
    wxStaticText* viewable_ = nullptr;   // 1053
    wxStaticText* total_ = nullptr;      // 1054
    wxWindow* separator_ = nullptr;      // 1052
    bool hasTime_ = false;
};
