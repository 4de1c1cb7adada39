#include "app/SmallDialogs.h"

#include "app/CommandImages.h"
#include "app/FrameIds.h"
#include "app/VersionInfo.h"
#include "controls/CtrlBanner.h"
#include "controls/UiText.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/html/htmlwin.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

namespace {

// The banner, the list and a row of buttons on the right, as both list dialogs lay them out.
wxBoxSizer* ListDialogSizer(wxWindow* banner, wxWindow* list, wxSizer* buttons)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(banner, 0, wxEXPAND);
    top->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 11);
    top->Add(buttons, 0, wxEXPAND | wxALL, 11);
    return top;
}

} // namespace

// ---- DlgAbout

DlgAbout::DlgAbout(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "About Varnex", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE)
{
    SetIcon(CommandIcon(ID_APP_ABOUT));
    m_picture = MakePicture();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxWHITE);

    m_texts[0] = ToWxString(VersionLine(ReadVersionString("ProductVersion"), ReadVersionString("SpecialBuild")));
    m_texts[1] = ToWxString(ReadVersionString("LegalCopyright"));
    m_texts[2] = ToWxString(ReadVersionString("Comments"));
    m_lines[0] = new wxStaticText(this, IDC_VERSION, m_texts[0]);
    m_lines[1] = new wxStaticText(this, IDC_COPYRIGHT, m_texts[1]);
    m_lines[2] = new wxStaticText(this, IDC_COMMENTS, m_texts[2]);
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_ok->SetDefault();

    SetClientSize(m_picture.GetWidth(), m_picture.GetHeight());
    // The texts start where the picture leaves room for them.
    m_textRightDistance = m_picture.GetWidth() - m_picture.GetWidth() * 2 / 5;
    LayoutControls();
    CentreOnParent();

    Bind(wxEVT_PAINT, &DlgAbout::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent&) { LayoutControls(); });
    Bind(wxEVT_LEFT_DOWN, &DlgAbout::OnLeftDown, this);
    Bind(wxEVT_MOTION, &DlgAbout::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &DlgAbout::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &DlgAbout::OnCaptureLost, this);
    // The texts are part of the picture: pressing them drags too.
    for (wxStaticText* line : m_lines) {
        line->Bind(wxEVT_LEFT_DOWN, [this, line](wxMouseEvent& e) {
            e.SetPosition(ScreenToClient(line->ClientToScreen(e.GetPosition())));
            OnLeftDown(e);
        });
    }
}

std::string DlgAbout::VersionLine(const std::string& productVersion, const std::string& specialBuild)
{
    return "Version " + DottedVersion(productVersion) + " " + specialBuild;
}

wxBitmap DlgAbout::MakePicture()
{
    const int width = 560;
    const int height = 290;
    wxImage image(width, height);
    for (int y = 0; y < height; ++y) {
        // A light band that fades to white towards the texts.
        for (int x = 0; x < width; ++x) {
            const int shade = std::min(255, 200 + x * 55 / (width * 2 / 5 + 1));
            image.SetRGB(x, y, static_cast<unsigned char>(shade - 40 > 0 ? shade - 40 : 0),
                         static_cast<unsigned char>(shade - 10), 255);
        }
    }
    wxBitmap picture(image);
    {
        wxMemoryDC dc(picture);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        if (gc) {
            // A stack of log rows in the program's colours.
            const wxColour rows[] = {wxColour(48, 112, 192), wxColour(208, 64, 64),  wxColour(48, 112, 192),
                                     wxColour(32, 160, 64),  wxColour(48, 112, 192), wxColour(232, 184, 48)};
            gc->SetPen(*wxTRANSPARENT_PEN);
            for (int i = 0; i < 6; ++i) {
                gc->SetBrush(wxBrush(rows[i]));
                gc->DrawRoundedRectangle(30, 60 + i * 26, 150 - (i % 3) * 25, 14, 4);
            }
            gc->SetFont(wxFontInfo(30).Bold(), wxColour(30, 60, 120));
            gc->DrawText("Varnex", 30, 14);
        }
    }
    return picture;
}

void DlgAbout::LayoutControls()
{
    const wxSize client = GetClientSize();
    const wxSize okSize = m_ok->GetBestSize();
    m_ok->SetSize(client.x - Margin - okSize.x, client.y - Margin - okSize.y, okSize.x, okSize.y);
    const int left = client.x - m_textRightDistance;
    // The texts wrap in the room left of OK, so the button never covers them.
    const int width = std::max(1, client.x - Margin - okSize.x - Margin - left);
    int bottom = client.y - Margin;
    for (int i = 2; i >= 0; --i) {
        m_lines[i]->SetLabel(m_texts[i]);
        m_lines[i]->Wrap(width);
        const wxSize size = m_lines[i]->GetBestSize();
        bottom -= size.y + 4;
        m_lines[i]->SetSize(left, bottom, std::min(size.x, width), size.y);
    }
}

void DlgAbout::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.DrawBitmap(m_picture, 0, 0);
}

void DlgAbout::OnLeftDown(wxMouseEvent& event)
{
    m_dragging = true;
    m_dragStart = event.GetPosition();
    if (!HasCapture())
        CaptureMouse();
}

void DlgAbout::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    Move(ClientToScreen(event.GetPosition()) - m_dragStart);
}

void DlgAbout::OnLeftUp(wxMouseEvent& event)
{
    if (!m_dragging) {
        event.Skip();
        return;
    }
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
    Move(ClientToScreen(event.GetPosition()) - m_dragStart);
    Show();
}

void DlgAbout::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_dragging = false;
}

// ---- DlgChangeLog

DlgChangeLog::DlgChangeLog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Change Log", wxDefaultPosition, wxSize(700, 560),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    SetIcon(ProgramIcon());
    auto* page = new wxHtmlWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_SCROLLBAR_AUTO);
    page->SetPage(wxString::FromUTF8(PageText()));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(page, 1, wxEXPAND);
    SetSizer(sizer);
}

const char* DlgChangeLog::PageText()
{
    return "<html><head><title>Change Log</title></head><body>"
           "<h2>Change Log</h2>"
           "<table border=1 cellpadding=4 cellspacing=0 width=\"100%\">"
           "<tr><th align=left>Version</th><th align=left>Changes</th></tr>"
           "<tr><td valign=top>1.0.0</td><td><ul>"
           "<li>Opens plain text, tab- and comma-separated, W3C extended, binary and event log files.</li>"
           "<li>Indexes logs in the background while the list already shows the entries indexed.</li>"
           "<li>Filters entries with the bel filter language; results are cached.</li>"
           "<li>Synchronises the selected time between running instances.</li>"
           "<li>Starts external tools with the open log and the selected entries as arguments.</li>"
           "</ul></td></tr>"
           "</table></body></html>";
}

// ---- DlgFileExtAssoc

DlgFileExtAssoc::DlgFileExtAssoc(wxWindow* parent, FileAssociationMap& associations)
    : wxDialog(parent, wxID_ANY, "File Type Associations", wxDefaultPosition, wxSize(480, 400),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_associations(associations)
{
    SetIcon(CommandIcon(ID_APP_ABOUT));
    m_banner = new CtrlBanner;
    m_banner->Create(0, wxRect(), this, IDC_BANNER);
    m_banner->SetLabel("Select file types to associate\nSelect the file types that should be associated with "
                       "Varnex.  Disabled types are already associated.");
    m_list = new wxCheckListBox(this, IDC_LIST);
    for (const auto& [extension, association] : m_associations) {
        const int item = m_list->Append(ToWxString(association.typeName + "(." + extension + ")"));
        m_list->Check(static_cast<unsigned>(item), association.associated);
        m_locked.push_back(association.associated);
    }

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_SELECT_ALL, "Select &All"));
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
    SetSizer(ListDialogSizer(m_banner, m_list, buttons));

    Bind(wxEVT_CHECKLISTBOX, &DlgFileExtAssoc::OnCheck, this, IDC_LIST);
    Bind(wxEVT_BUTTON, &DlgFileExtAssoc::OnSelectAll, this, IDC_SELECT_ALL);
    Bind(wxEVT_BUTTON, &DlgFileExtAssoc::OnOk, this, wxID_OK);
}

void DlgFileExtAssoc::OnCheck(wxCommandEvent& event)
{
    // A row cannot be greyed here: an association the user cannot remove simply stays ticked.
    const int item = event.GetInt();
    if (item >= 0 && static_cast<std::size_t>(item) < m_locked.size() && m_locked[static_cast<std::size_t>(item)])
        m_list->Check(static_cast<unsigned>(item), true);
}

void DlgFileExtAssoc::OnSelectAll(wxCommandEvent&)
{
    for (unsigned i = 0; i < m_list->GetCount(); ++i) {
        if (!m_list->IsChecked(i))
            m_list->Check(i, true);
    }
}

void DlgFileExtAssoc::OnOk(wxCommandEvent&)
{
    chosen.clear();
    unsigned item = 0;
    for (const auto& entry : m_associations) {
        if (item < m_list->GetCount() && m_list->IsChecked(item))
            chosen.push_back(entry.second);
        ++item;
    }
    EndModal(wxID_OK);
}

// ---- DlgAmbiguousSources

DlgAmbiguousSources::DlgAmbiguousSources(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Ambiguous Source Type", wxDefaultPosition, wxSize(520, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    SetIcon(CommandIcon(ID_FILE_OPEN));
    m_banner = new CtrlBanner;
    m_banner->Create(0, wxRect(), this, IDC_BANNER);
    m_banner->SetLabel("Select the correct source\nThe file you chose has more than one possible sources "
                       "associated to it.  Please select the correct source type from the list below.");
    m_list = new wxListBox(this, IDC_LIST);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "&OK"), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
    SetSizer(ListDialogSizer(m_banner, m_list, buttons));
    // Over the main window that owns it: the window manager would put it at the screen's corner.
    CentreOnParent();

    Bind(wxEVT_BUTTON, &DlgAmbiguousSources::OnOk, this, wxID_OK);
    Bind(wxEVT_LISTBOX_DCLICK, &DlgAmbiguousSources::OnOk, this, IDC_LIST);
    m_list->Bind(wxEVT_SET_FOCUS, &DlgAmbiguousSources::OnListFocus, this);
}

bool DlgAmbiguousSources::TransferDataToWindow()
{
    m_list->Clear();
    for (const auto& [name, value] : candidates) {
        if (value != -1)
            m_list->Append(ToWxString(name), reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
    }
    if (!candidates.empty()) {
        const wxString first = ToWxString(candidates.begin()->first);
        for (unsigned i = 0; i < m_list->GetCount(); ++i) {
            if (m_list->GetString(i).StartsWith(first)) {
                m_list->SetSelection(static_cast<int>(i));
                break;
            }
        }
    }
    // The keys go to the list at once: Down and Up choose, Return takes the choice. The
    // toolkit selects the first row of a list that takes the focus without a selection; that
    // row was refused and stays unselected.
    m_keepUnselected = m_list->GetSelection() == wxNOT_FOUND;
    m_list->SetFocus();
    return true;
}

void DlgAmbiguousSources::OnListFocus(wxFocusEvent& event)
{
    event.Skip();
    if (!m_keepUnselected)
        return;
    m_keepUnselected = false;
    CallAfter([this] { m_list->SetSelection(wxNOT_FOUND); });
}

void DlgAmbiguousSources::OnOk(wxCommandEvent&)
{
    const int selection = m_list->GetSelection();
    chosen = selection == wxNOT_FOUND ? -1
                                      : static_cast<int>(reinterpret_cast<std::intptr_t>(
                                            m_list->GetClientData(static_cast<unsigned>(selection))));
    EndModal(wxID_OK);
}
