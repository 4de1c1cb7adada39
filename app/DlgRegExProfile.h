#pragma once
// The editors of the regular-expression profiles: the list of entry types that "RegExProfiles.xml"
// holds (DlgRegExProfile) and one entry type's name, colour and expression (DlgRegExEditProfile).

#include "textlogs/XmlRegExProfile.h"

#include <wx/dialog.h>

#include <memory>
#include <string>
#include <vector>

class CListCtrlEx;
class WindowPlacement;
class wxStaticText;
class wxTextCtrl;

// The path of a backup beside path that does not exist yet: ".bak", then ".bak2", ".bak3", ...
std::string FreeBackupPath(const std::string& path);

class DlgRegExProfile final : public wxDialog {
public:
    static constexpr int IDD = 242;
    static constexpr int IDC_BANNER = 1080;
    static constexpr int IDC_LIST = 1085;
    static constexpr int IDC_ADD = 1098;
    static constexpr int IDC_MODIFY = 1065;
    static constexpr int IDC_DELETE = 1099;

    explicit DlgRegExProfile(wxWindow* parent);
    ~DlgRegExProfile() override;

    CListCtrlEx* List() const { return m_list; }
    const std::vector<XmlRegExProfile>& Profiles() const { return m_profiles; }
    // The backup made of an unreadable file by OK, empty when none was made.
    const std::string& Backup() const { return m_backup; }

private:
    void FillList();
    void AutoSizeColumns();
    long SelectedRow() const;
    void OnAdd(wxCommandEvent& event);
    void OnModify(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CListCtrlEx* m_list;
    std::vector<XmlRegExProfile> m_profiles;
    std::unique_ptr<WindowPlacement> m_placement;
    bool m_unreadable = false; // the file is there but could not be read
    std::string m_backup;
};

class DlgRegExEditProfile final : public wxDialog {
public:
    static constexpr int IDD = 243;
    static constexpr int IDC_BANNER = 1080;
    static constexpr int IDC_NAME = 1086;
    static constexpr int IDC_SELECT_COLOR = 1088;
    static constexpr int IDC_COLOR = 1089;
    static constexpr int IDC_REGEX = 1019;

    explicit DlgRegExEditProfile(wxWindow* parent);
    ~DlgRegExEditProfile() override;

    // Set before ShowModal, read after wxID_OK.
    std::string name;
    std::string color = "#ffffff";
    std::string regEx;

    // Shows the colour as the colour text (the colour picker's OK).
    void SetColor(COLORREF value);

    // The modal loop; fills the controls from the three texts first.
    int ShowModal() override;

private:
    void OnSelectColor(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* m_name;
    wxTextCtrl* m_regEx;
    wxStaticText* m_color;
    std::unique_ptr<WindowPlacement> m_placement;
};
