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
    // A width given is the least the band takes; its height is always what its text needs.
    SetMinSize(wxSize(rect.width > 0 ? rect.width : wxDefaultCoord, wxDefaultCoord));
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

// The band is framed by 2 pixels and its text kept from the frame by the title font's average
// character width on every side.
wxSize CtrlBanner::DoGetBestClientSize() const
{
    const int width = std::max(200, TitleWidth());
    return wxSize(width, HeightForWidth(m_wrapWidth > 0 ? m_wrapWidth : width));
}

int CtrlBanner::TitleWidth() const
{
    wxClientDC dc(const_cast<CtrlBanner*>(this));
    dc.SetFont(m_titleFont);
    const int average = dc.GetCharWidth();
    const std::wstring title = ExpandTabs(GetTitle().ToStdWstring());
    return 4 + 2 * average + (title.empty() ? 0 : dc.GetTextExtent(wxString(title)).x);
}

int CtrlBanner::HeightForWidth(int width) const
{
    wxClientDC dc(const_cast<CtrlBanner*>(this));
    dc.SetFont(m_titleFont);
    const int average = dc.GetCharWidth();
    const int titleHeight = dc.GetCharHeight();
    dc.SetFont(m_descriptionFont);
    const int lineHeight = dc.GetCharHeight();
    const std::wstring text = ExpandTabs(GetDescription().ToStdWstring());
    std::size_t lines = 0;
    if (!text.empty()) {
        const TextMeasure measure = [&dc](const std::wstring& s) { return dc.GetTextExtent(wxString(s)).x; };
        const int textWidth = std::max(1, width - 4 - 2 * average);
        lines = WrapText(text, textWidth, 1000, measure).size();
    }
    return 4 + 2 * average + titleHeight + static_cast<int>(std::max<std::size_t>(lines, 1)) * lineHeight;
}

bool CtrlBanner::InformFirstDirection(int direction, int size, int)
{
    if (direction != wxHORIZONTAL || size <= 0)
        return false;
    // Never wrapped narrower than the title's line: a window that the toolkit shows at a pixel
    // or two before it has its size would otherwise ask for the height of a word a line, and
    // keep that height once it has its width.
    size = std::max(size, TitleWidth());
    if (size == m_wrapWidth)
        return false;
    m_wrapWidth = size;
    InvalidateBestSize();
    return true;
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
