// The token text viewer in a test frame: lines with CR LF, word wrap, the hexadecimal view,
// tabs, mouse selection and Copy (what the clipboard holds), the context menu, the wheel, and
// the selection colours.

#include "controls/CtrlTokenText.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/lexer/TokenLexer.h"

#include "ui/ClipboardLock.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/settings.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using uitest::PumpEvents;

// Answers the context menu with a chosen command and records the entries' states.
class TestTokenText : public CtrlTokenText {
public:
    using CtrlTokenText::CtrlTokenText;

    struct Entry {
        wxString label;
        bool enabled;
        bool checked;
    };
    std::map<int, Entry> shownMenu;
    int choice = wxID_NONE;
    std::vector<wxString> errors;

protected:
    int ChooseFromMenu(wxMenu& menu, const wxPoint&) override
    {
        shownMenu.clear();
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (!item->IsSeparator())
                shownMenu[item->GetId()] = {item->GetItemLabel(), item->IsEnabled(),
                                            item->IsCheckable() && item->IsChecked()};
        }
        return choice;
    }
    void ShowError(const wxString& message) override { errors.push_back(message); }
};

std::string Clipboard()
{
    std::string text = "<clipboard not readable>";
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = ToUtf8(data.GetText());
        wxTheClipboard->Close();
    }
    return text;
}

std::string HexDump(const std::string& bytes)
{
    std::ostringstream os;
    WriteHexDump(os, bytes.data(), bytes.data() + bytes.size());
    return os.str();
}

class TokenTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame(wxSize(640, 400));
        view = new TestTokenText(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
        view->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
        PumpEvents();
        cell = view->TextWidth(wxSTC_STYLE_DEFAULT, "X");
        lineHeight = view->TextHeight(0);
        ASSERT_GT(cell, 1);
        ASSERT_GT(lineHeight, 1);
    }

    // The point in the middle of the cell where a byte is shown.
    wxPoint PointOfByte(std::size_t byte) const
    {
        const wxPoint p = view->PointFromPosition(static_cast<int>(view->Cells().ShownPosition(byte)));
        return wxPoint(p.x + cell / 2, p.y + lineHeight / 2);
    }
    // The left edge of a byte's first cell.
    wxPoint EdgeOfByte(std::size_t byte) const
    {
        const wxPoint p = view->PointFromPosition(static_cast<int>(view->Cells().ShownPosition(byte)));
        return wxPoint(p.x, p.y + lineHeight / 2);
    }
    // A new selection from one point to another (a press inside the selection would begin
    // dragging it instead, so the old one goes first).
    void Drag(const wxPoint& from, const wxPoint& to)
    {
        view->SetEmptySelection(0);
        uitest::SendMouse(view, wxEVT_LEFT_DOWN, from);
        uitest::SendMouse(view, wxEVT_MOTION, to);
        uitest::SendMouse(view, wxEVT_LEFT_UP, to);
        Repaint();
    }
    // The control settles its layout and tells of a changed selection when it paints, which
    // the window system asks for in its own time.
    void Repaint()
    {
        const int before = paints;
        view->Refresh(false);
        EXPECT_TRUE(uitest::PumpUntil([&] { return paints > before; }));
        PumpEvents();
    }
    std::size_t SelectedFirstByte() const { return view->Cells().ByteAt(view->GetSelectionStart()); }
    std::size_t SelectedLastByte() const { return view->Cells().ByteAt(view->GetSelectionEnd()); }

    // The lengths of the display lines one text line is wrapped into.
    std::vector<int> WrappedParts(int line) const
    {
        std::vector<int> parts;
        const int start = view->PositionFromLine(line);
        const int end = view->GetLineEndPosition(line);
        int lastY = -1;
        for (int pos = start; pos < end; ++pos) {
            const int y = view->PointFromPosition(pos).y;
            if (y != lastY)
                parts.push_back(0);
            ++parts.back();
            lastY = y;
        }
        return parts;
    }

    uitest::ClipboardLock clipboardLock; // most cases copy
    uitest::FramePtr frame;
    TestTokenText* view = nullptr;
    int cell = 0;
    int lineHeight = 0;
    int paints = 0;
};

TEST_F(TokenTextTest, CrLfTextShowsTheSameLinesAsLfAndCopiesWithCrLf)
{
    view->SetWordWrap(false);
    view->SetText("first line\nsecond line\nthird");
    const std::string shownLf = ToUtf8(view->GetText());
    const int linesLf = view->GetLineCount();
    view->SetText("first line\r\nsecond line\r\nthird");
    EXPECT_EQ(view->ShownBytes(), "first line\nsecond line\nthird");
    EXPECT_EQ(ToUtf8(view->GetText()), shownLf);
    EXPECT_EQ(view->GetLineCount(), linesLf);
    EXPECT_EQ(view->GetLineCount(), 3);

    // From "line" on the first line to "sec|ond" on the second: two parts joined by CR LF.
    Drag(EdgeOfByte(6), EdgeOfByte(14));
    EXPECT_EQ(SelectedFirstByte(), 6u);
    EXPECT_EQ(SelectedLastByte(), 14u);
    uitest::SetClipboardText("stale");
    view->Copy();
    EXPECT_EQ(Clipboard(), "line\r\nsec");

    // Ctrl+C copies the same way.
    uitest::SetClipboardText("stale");
    uitest::SendKey(view, 'C', wxMOD_CONTROL);
    EXPECT_EQ(Clipboard(), "line\r\nsec");
    EXPECT_TRUE(view->errors.empty());
}

TEST_F(TokenTextTest, CopyWithWrapOnGivesTheTextsOwnLines)
{
    const std::string longLine(150, 'w');
    view->SetText(("a " + longLine + "\r\nb").c_str());
    ASSERT_TRUE(view->GetWordWrap());
    ASSERT_GT(view->WrapCount(0), 1);
    view->SelectAll();
    view->Copy();
    EXPECT_EQ(Clipboard(), "a " + longLine + "\r\nb");
    EXPECT_EQ(view->ShownBytes(), "a " + longLine + "\nb"); // no line feeds were inserted
}

TEST_F(TokenTextTest, WordWrapFitsTheWindowAndSwitchingItOffRestoresTheLine)
{
    // Size the window so that exactly 40 cells fit in a line.
    const std::string plain(100, 'a');
    view->SetText(plain.c_str());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::vector<int> parts = WrappedParts(0);
        ASSERT_FALSE(parts.empty());
        if (parts[0] == 40)
            break;
        view->SetSize(view->GetSize().x + (40 - parts[0]) * cell, view->GetSize().y);
        PumpEvents();
    }
    EXPECT_EQ(WrappedParts(0), (std::vector<int>{40, 40, 20}));

    // A blank at index 30: the break comes after it.
    std::string withBlank(100, 'b');
    withBlank[30] = ' ';
    view->SetText(withBlank.c_str());
    PumpEvents();
    const std::vector<int> parts = WrappedParts(0);
    ASSERT_GE(parts.size(), 2u);
    EXPECT_EQ(parts[0], 31);
    for (int part : parts)
        EXPECT_LE(part, 40);

    view->SetWordWrap(false);
    Repaint();
    EXPECT_EQ(view->WrapCount(0), 1);
    EXPECT_EQ(WrappedParts(0), (std::vector<int>{100}));
    EXPECT_EQ(view->ShownBytes(), withBlank);
    view->SetWordWrap(true);
    Repaint();
    EXPECT_EQ(WrappedParts(0), parts);
}

TEST_F(TokenTextTest, HexViewAndBackRestoresTheTextByteForByte)
{
    std::string text = "caf\xe9\tline one\r\n";
    for (int b = 1; b < 256; ++b)
        text += static_cast<char>(b);
    view->SetText(text.c_str());
    ASSERT_TRUE(view->GetWordWrap());
    std::string expected = text;
    expected.erase(expected.find('\r'), 1);
    expected.erase(expected.rfind('\r'), 1);

    view->SetBinary(true);
    EXPECT_TRUE(view->GetBinary());
    EXPECT_FALSE(view->GetWordWrap());
    const std::string dump = HexDump(expected);
    EXPECT_EQ(view->ShownBytes(), dump);
    EXPECT_EQ(ToUtf8(view->GetText()), dump);
    // One line a dump line, and the empty one after the last line feed.
    EXPECT_EQ(view->GetLineCount(), static_cast<int>(std::count(dump.begin(), dump.end(), '\n')) + 1);

    // A click or a drag there starts no selection, and Copy stays disabled.
    Drag(wxPoint(20, lineHeight / 2), wxPoint(200, 3 * lineHeight));
    EXPECT_EQ(view->GetSelectionStart(), view->GetSelectionEnd());
    EXPECT_FALSE(view->CanCopy());
    uitest::SetClipboardText("stale");
    view->Copy();
    EXPECT_EQ(Clipboard(), "stale");

    // Asking again keeps the dump of the text that was set.
    view->SetBinary(true);
    EXPECT_EQ(view->ShownBytes(), dump);

    view->SetBinary(false);
    EXPECT_FALSE(view->GetBinary());
    EXPECT_FALSE(view->GetWordWrap());
    EXPECT_EQ(view->ShownBytes(), expected);
    view->SelectAll();
    view->Copy();
    std::string withCrLf = expected;
    withCrLf.replace(withCrLf.find('\n'), 1, "\r\n");
    withCrLf.replace(withCrLf.find('\n', withCrLf.find("\r\n") + 2), 1, "\r\n");
    EXPECT_EQ(Clipboard(), AnsiToUtf8(withCrLf));

    // A new text set in the hexadecimal view is shown as its dump.
    view->SetBinary(true);
    view->SetText("xyz");
    EXPECT_EQ(view->ShownBytes(), HexDump("xyz"));
}

TEST_F(TokenTextTest, TabsAreThreeCellsForDrawingSelectionAndCopy)
{
    view->SetWordWrap(false);
    view->SetText("word\n\tword\na\tbc");
    // The word after a tab starts three cells further right.
    EXPECT_EQ(EdgeOfByte(6).x - EdgeOfByte(0).x, 3 * cell);

    // Dragging over "a", the tab's three cells and "b" selects and copies exactly those bytes.
    const std::size_t a = 11;
    Drag(EdgeOfByte(a), EdgeOfByte(a + 3));
    EXPECT_EQ(SelectedFirstByte(), a);
    EXPECT_EQ(SelectedLastByte(), a + 3);
    view->Copy();
    EXPECT_EQ(Clipboard(), "a\tb");

    // Ending in the tab's first cell leaves the tab out; in its last cell takes it whole.
    Drag(EdgeOfByte(a), wxPoint(EdgeOfByte(a + 1).x + cell, EdgeOfByte(a).y));
    view->Copy();
    EXPECT_EQ(Clipboard(), "a");
    Drag(EdgeOfByte(a), wxPoint(EdgeOfByte(a + 1).x + 2 * cell, EdgeOfByte(a).y));
    view->Copy();
    EXPECT_EQ(Clipboard(), "a\t");
    // The highlight is what was copied: the selection ends on a byte's edge.
    EXPECT_EQ(view->GetSelectionEnd(), static_cast<int>(view->Cells().ShownPosition(a + 2)));
}

TEST_F(TokenTextTest, TokensAreColouredByType)
{
    view->SetWordWrap(false);
    view->SetText("[Error] code=0x1F // note");
    view->Colourise(0, -1);
    const std::pair<int, TokenType> expected[] = {
        {0, TokenType::Keyword},     {7, TokenType::WhiteSpace},      {8, TokenType::Identifier},
        {12, TokenType::Punctuator}, {13, TokenType::IntegerLiteral}, {18, TokenType::Comment},
    };
    for (const auto& [pos, type] : expected)
        EXPECT_EQ(view->GetStyleAt(pos), static_cast<int>(type)) << "at " << pos;
    EXPECT_EQ(view->StyleGetForeground(static_cast<int>(TokenType::Keyword)), wxColour(0, 0, 255));
    EXPECT_EQ(view->StyleGetForeground(static_cast<int>(TokenType::Comment)), wxColour(0, 128, 0));
    EXPECT_EQ(view->StyleGetForeground(static_cast<int>(TokenType::IntegerLiteral)), wxColour(128, 0, 128));
    EXPECT_EQ(view->StyleGetForeground(static_cast<int>(TokenType::WhiteSpace)), wxColour(255, 0, 0));
    // Bytes above 127 take more than one byte in the control's text: the styles follow the bytes.
    view->SetText("caf\xe9 x\xe9\tOct");
    view->Colourise(0, -1);
    const auto styleOfByte = [this](std::size_t byte) {
        return static_cast<TokenType>(view->GetStyleAt(static_cast<int>(view->Cells().ShownPosition(byte))));
    };
    EXPECT_EQ(styleOfByte(0), TokenType::Identifier);
    EXPECT_EQ(styleOfByte(3), TokenType::Unknown);
    EXPECT_EQ(view->GetStyleAt(static_cast<int>(view->Cells().ShownPosition(3)) + 1),
              static_cast<int>(TokenType::Unknown));
    EXPECT_EQ(styleOfByte(4), TokenType::WhiteSpace);
    EXPECT_EQ(styleOfByte(5), TokenType::IntegerLiteral);
    EXPECT_EQ(styleOfByte(6), TokenType::Unknown);
    EXPECT_EQ(styleOfByte(7), TokenType::WhiteSpace);
    EXPECT_EQ(styleOfByte(8), TokenType::Keyword);
    EXPECT_EQ(styleOfByte(10), TokenType::Keyword);
    EXPECT_EQ(view->StyleGetFont(0).GetPointSize(), 9);
    EXPECT_TRUE(view->StyleGetFont(0).IsFixedWidth());
}

TEST_F(TokenTextTest, ContextMenuStatesAndCommands)
{
    const int copyItem = CtrlTokenText::CommandCopy - CtrlTokenText::MenuIdOffset;
    ASSERT_LT(copyItem, 0x7FFF);

    // No text: nothing can be done.
    view->SetText("abc");
    view->SetText(nullptr);
    EXPECT_EQ(view->ShownBytes(), "");
    EXPECT_EQ(view->GetLineCount(), 1);
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    ASSERT_EQ(view->shownMenu.size(), 3u);
    EXPECT_EQ(view->shownMenu[copyItem].label, "&Copy");
    EXPECT_FALSE(view->shownMenu[copyItem].enabled);
    EXPECT_EQ(view->shownMenu[CtrlTokenText::CommandWordWrap].label, "&Word wrap");
    EXPECT_FALSE(view->shownMenu[CtrlTokenText::CommandWordWrap].enabled);
    EXPECT_TRUE(view->shownMenu[CtrlTokenText::CommandWordWrap].checked);
    EXPECT_EQ(view->shownMenu[CtrlTokenText::CommandBinary].label, "&Binary");
    EXPECT_FALSE(view->shownMenu[CtrlTokenText::CommandBinary].enabled);
    // The commands do nothing on an empty text.
    view->SetBinary(true);
    EXPECT_FALSE(view->GetBinary());

    // Text without a selection: the view switches, not Copy.
    view->SetText("alpha beta\ngamma");
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    EXPECT_FALSE(view->shownMenu[copyItem].enabled);
    EXPECT_TRUE(view->shownMenu[CtrlTokenText::CommandWordWrap].enabled);
    EXPECT_TRUE(view->shownMenu[CtrlTokenText::CommandBinary].enabled);
    EXPECT_FALSE(view->shownMenu[CtrlTokenText::CommandBinary].checked);

    // Choosing "&Word wrap" switches wrapping off.
    view->choice = CtrlTokenText::CommandWordWrap;
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    EXPECT_FALSE(view->GetWordWrap());

    // With a selection Copy is enabled, and choosing it copies.
    Drag(EdgeOfByte(6), EdgeOfByte(13));
    view->choice = copyItem;
    uitest::SetClipboardText("stale");
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    EXPECT_TRUE(view->shownMenu[copyItem].enabled);
    EXPECT_FALSE(view->shownMenu[CtrlTokenText::CommandWordWrap].checked);
    EXPECT_EQ(Clipboard(), "beta\r\nga");
    wxUpdateUIEvent update(CtrlTokenText::CommandCopy);
    update.SetEventObject(view);
    view->HandleWindowEvent(update);
    EXPECT_TRUE(update.GetEnabled());

    // "&Binary": checked in the hexadecimal view, where Copy is disabled.
    view->choice = CtrlTokenText::CommandBinary;
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    EXPECT_TRUE(view->GetBinary());
    view->choice = wxID_NONE;
    uitest::SendMouse(view, wxEVT_RIGHT_UP, wxPoint(10, 10));
    EXPECT_TRUE(view->shownMenu[CtrlTokenText::CommandBinary].checked);
    EXPECT_FALSE(view->shownMenu[copyItem].enabled);
    wxUpdateUIEvent updateHex(CtrlTokenText::CommandCopy);
    updateHex.SetEventObject(view);
    view->HandleWindowEvent(updateHex);
    EXPECT_FALSE(updateHex.GetEnabled());

    // The frame's Copy command reaches the view.
    view->SetBinary(false);
    view->SelectAll();
    uitest::SetClipboardText("stale");
    wxCommandEvent copy(wxEVT_MENU, CtrlTokenText::CommandCopy);
    view->HandleWindowEvent(copy);
    EXPECT_EQ(Clipboard(), "alpha beta\r\ngamma");
}

TEST_F(TokenTextTest, WheelScrollsOneLinePerWholeNotch)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    view->SetText(text.c_str());
    PumpEvents();
    ASSERT_EQ(view->GetFirstVisibleLine(), 0);
    auto wheel = [this](int rotation) { uitest::SendWheel(view, rotation); };
    wheel(-120);
    EXPECT_EQ(view->GetFirstVisibleLine(), 1);
    wheel(-60); // half a notch: nothing yet
    EXPECT_EQ(view->GetFirstVisibleLine(), 1);
    wheel(-60); // the other half
    EXPECT_EQ(view->GetFirstVisibleLine(), 2);
    wheel(-360);
    EXPECT_EQ(view->GetFirstVisibleLine(), 5);
    wheel(240);
    EXPECT_EQ(view->GetFirstVisibleLine(), 3);
}

TEST_F(TokenTextTest, SelectionColoursFollowTheFocus)
{
    auto* other = new wxButton(frame.get(), wxID_ANY, "other", wxPoint(0, 320));
    view->SetFocus();
    PumpEvents();
    wxFocusEvent gained(wxEVT_SET_FOCUS);
    view->HandleWindowEvent(gained);
    EXPECT_EQ(view->SelectionBackground(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    EXPECT_EQ(view->SelectionForeground(), wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    other->SetFocus();
    wxFocusEvent lost(wxEVT_KILL_FOCUS);
    view->HandleWindowEvent(lost);
    PumpEvents();
    EXPECT_EQ(view->SelectionBackground(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    EXPECT_EQ(view->SelectionForeground(), wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

TEST_F(TokenTextTest, HorizontalRangeCoversTheLinesOnThePage)
{
    view->SetWordWrap(false);
    std::string text = std::string(300, 'L') + "\n";
    for (int i = 0; i < 100; ++i)
        text += "short\n";
    view->SetText(text.c_str());
    const wxSize size = view->GetClientSize();
    view->UpdateScrollBars(size.x, size.y);
    EXPECT_EQ(view->GetScrollWidth(), 300 * cell + 2);
    view->SetFirstVisibleLine(50);
    PumpEvents();
    view->UpdateScrollBars(size.x, size.y);
    EXPECT_EQ(view->GetScrollWidth(), 5 * cell + 2);
}

} // namespace
