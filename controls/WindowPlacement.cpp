#include "controls/WindowPlacement.h"

#include "platform/Profile.h"

#include <wx/toplevel.h>

#include <map>

namespace {

// The last normal rectangle (screen coordinates) of each followed window.
std::map<const wxWindow*, wxRect>& NormalRects()
{
    static std::map<const wxWindow*, wxRect> rects;
    return rects;
}

void PutInt(std::vector<std::uint8_t>& out, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

std::int32_t GetInt(const std::vector<std::uint8_t>& data, std::size_t at)
{
    std::uint32_t u = 0;
    for (int i = 3; i >= 0; --i)
        u = (u << 8) | data[at + static_cast<std::size_t>(i)];
    return static_cast<std::int32_t>(u);
}

bool IsNormal(const wxTopLevelWindow* window)
{
    return !window->IsMaximized() && !window->IsIconized() && !window->IsFullScreen();
}

wxRect NormalRect(const wxTopLevelWindow* window)
{
    if (!IsNormal(window)) {
        const auto found = NormalRects().find(window);
        if (found != NormalRects().end())
            return found->second;
    }
    return window->GetRect();
}

} // namespace

std::vector<std::uint8_t> PackPlacementRect(const RECT& rect)
{
    std::vector<std::uint8_t> data;
    for (std::int32_t v : {rect.left, rect.top, rect.right, rect.bottom})
        PutInt(data, v);
    return data;
}

bool UnpackPlacementRect(const std::vector<std::uint8_t>& data, RECT& rect)
{
    if (data.size() != 16)
        return false;
    rect = RECT{GetInt(data, 0), GetInt(data, 4), GetInt(data, 8), GetInt(data, 12)};
    return true;
}

WindowPlacement::WindowPlacement(wxTopLevelWindow* window, std::string section)
    : m_window(window), m_section(std::move(section))
{
}

void WindowPlacement::TrackNormalRect(wxTopLevelWindow* window)
{
    if (!window || NormalRects().count(window))
        return;
    NormalRects()[window] = window->GetRect();
    auto follow = [window](wxEvent& event) {
        if (IsNormal(window) && window->IsShown())
            NormalRects()[window] = window->GetRect();
        event.Skip();
    };
    window->Bind(wxEVT_SIZE, follow);
    window->Bind(wxEVT_MOVE, follow);
    window->Bind(wxEVT_DESTROY, [window](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == window)
            NormalRects().erase(window);
        event.Skip();
    });
}

void WindowPlacement::Restore()
{
    if (!m_window)
        return;
    TrackNormalRect(m_window);
    std::vector<std::uint8_t> data;
    RECT rect;
    if (!GetProfileBinary(m_section, "Position", data) || !UnpackPlacementRect(data, rect))
        return;
    wxPoint topLeft(rect.left, rect.top);
    if (wxWindow* parent = m_window->GetParent())
        topLeft = parent->ClientToScreen(topLeft);
    const std::string max = GetProfileString(m_section, "Max", "N");
    const bool maximised = !max.empty() && (max[0] == 'Y' || max[0] == 'y');
    if (m_window->IsMaximized())
        m_window->Maximize(false);
    m_window->SetSize(topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top);
    NormalRects()[m_window] = wxRect(topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top);
    if (maximised)
        m_window->Maximize(true);
}

void WindowPlacement::Save()
{
    if (!m_window)
        return;
    wxRect normal = NormalRect(m_window);
    if (wxWindow* parent = m_window->GetParent())
        normal.SetPosition(parent->ScreenToClient(normal.GetPosition()));
    // Minimised from the maximised state counts as maximised.
    const bool maximised = m_window->IsMaximized();
    const RECT rect{normal.x, normal.y, normal.x + normal.width, normal.y + normal.height};
    WriteProfileBinary(m_section, "Position", PackPlacementRect(rect));
    WriteProfileString(m_section, "Max", maximised ? "Y" : "N");
}
