#include "controls/CtrlBanner.h"

#include "controls/TextFit.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/renderer.h>
#include <wx/settings.h>

namespace {

wxFont BannerFont(bool bold)
{
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(9);
    font.SetWeight(bold ? wxFONTWEIGHT_BOLD : wxFONTWEIGHT_NORMAL);
    return font;
}

} // namespace

CtrlBanner::CtrlBanner() : m_titleFont(BannerFont(true)), m_descriptionFont(BannerFont(false))
{
}

bool CtrlBanner::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id)
{
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), style | wxFULL_REPAINT_ON_RESIZE,
                          "CtrlBanner"))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CtrlBanner::OnPaint, this);
    return true;
}

void CtrlBanner::SetLabel(const wxString& text)
{
    m_text = text;
    InvalidateBestSize();
    Refresh(false);
}

wxString CtrlBanner::GetTitle() const
{
    return m_text.BeforeFirst('\n');
}

wxString CtrlBanner::GetDescription() const
{
    const int split = m_text.Find('\n');
    return split == wxNOT_FOUND ? wxString() : m_text.Mid(static_cast<std::size_t>(split) + 1);
}

wxSize CtrlBanner::DoGetBestClientSize() const
{
    // Room for the title and two lines of description.
    wxClientDC dc(const_cast<CtrlBanner*>(this));
    dc.SetFont(m_titleFont);
    const int titleHeight = dc.GetCharHeight();
    dc.SetFont(m_descriptionFont);
    const int lineHeight = dc.GetCharHeight();
    return wxSize(200, 4 + titleHeight + 2 * lineHeight + 6);
}

void CtrlBanner::TextAreas(wxDC& dc, wxRect& title, wxRect& description)
{
    wxRect inner = GetClientRect().Deflate(2);
    dc.SetFont(m_titleFont);
    const int average = dc.GetCharWidth();
    inner.Deflate(average, average);
    title = wxRect(inner.x, inner.y, inner.width, dc.GetCharHeight());
    description = wxRect(inner.x, inner.y + title.height, inner.width, std::max(0, inner.height - title.height));
}

std::vector<wxString> CtrlBanner::GetDescriptionLines()
{
    wxClientDC dc(this);
    wxRect title;
    wxRect area;
    TextAreas(dc, title, area);
    dc.SetFont(m_descriptionFont);
    const int lineHeight = std::max(1, dc.GetCharHeight());
    const TextMeasure measure = [&dc](const std::wstring& s) { return dc.GetTextExtent(wxString(s)).x; };
    std::vector<wxString> lines;
    const std::wstring text = ExpandTabs(GetDescription().ToStdWstring());
    if (text.empty())
        return lines;
    for (const std::wstring& line : WrapText(text, area.width, std::max(1, area.height / lineHeight), measure))
        lines.emplace_back(line);
    return lines;
}

void CtrlBanner::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect client = GetClientRect();
    // Flat frame over the whole band, then the window colour inside it.
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.DrawRectangle(client);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
    dc.DrawRectangle(wxRect(client).Deflate(2));
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetTextBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);

    wxRect titleArea;
    wxRect descriptionArea;
    TextAreas(dc, titleArea, descriptionArea);
    dc.SetFont(m_titleFont);
    const TextMeasure titleMeasure = [&dc](const std::wstring& s) { return dc.GetTextExtent(wxString(s)).x; };
    const std::wstring title = ExpandTabs(GetTitle().ToStdWstring());
    dc.DrawText(wxString(EllipsizeEnd(title, titleArea.width, titleMeasure)), titleArea.GetTopLeft());

    const std::vector<wxString> lines = GetDescriptionLines();
    dc.SetFont(m_descriptionFont);
    const int lineHeight = dc.GetCharHeight();
    int y = descriptionArea.y;
    for (const wxString& line : lines) {
        dc.DrawText(line, descriptionArea.x, y);
        y += lineHeight;
    }
}
