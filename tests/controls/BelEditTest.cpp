// The filter expression editor as a window: completion lists and the chosen names, tips, the
// comment chords, one undo step per typed character and the insertion rules.

#include "controls/CtrlBelEdit.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

namespace {

using uitest::PumpEvents;

void SendHookKey(wxWindow* window, int key, int modifiers = 0)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.SetEventObject(window);
    event.m_keyCode = key;
    event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    window->HandleWindowEvent(event);
}

class BelEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        editor = new CtrlBelEdit;
        ASSERT_TRUE(editor->Create(frame.get(), 509));
        editor->SetSize(0, 0, 600, 200);
        editor->AddColumnSymbol(L"Time", 0, L"");
        editor->AddColumnSymbol(L"Thread Id", 1, L"");
        editor->AddVariableSymbol(L"who", L"");
        PumpEvents();
    }
    // Types text as the keyboard does, a character at a time.
    void Type(const std::string& text)
    {
        for (char c : text) {
            editor->AddText(wxString(c));
            wxStyledTextEvent added(wxEVT_STC_CHARADDED, editor->GetId());
            added.SetEventObject(editor);
            added.SetKey(c);
            editor->HandleWindowEvent(added);
        }
    }
    void Choose(const wxString& item)
    {
        wxStyledTextEvent chosen(wxEVT_STC_AUTOCOMP_SELECTION, editor->GetId());
        chosen.SetEventObject(editor);
        chosen.SetText(item);
        editor->HandleWindowEvent(chosen);
    }

    uitest::FramePtr frame;
    CtrlBelEdit* editor = nullptr;
};

} // namespace

TEST_F(BelEditTest, TypingASignListsNamesAndAChoiceGetsItsParentheses)
{
    Type("$");
    EXPECT_TRUE(editor->AutoCompActive());
    Choose("$Thread Id");
    EXPECT_EQ(editor->GetText(), "$(Thread Id)");
    EXPECT_FALSE(editor->AutoCompActive());

    Type(" eq ");
    Type("%");
    EXPECT_TRUE(editor->AutoCompActive());
    Choose("%who");
    EXPECT_EQ(editor->GetText(), "$(Thread Id) eq %who");

    // Ctrl+Space after a blank lists the operator words; after an exact column name nothing.
    editor->SetText("a ");
    editor->GotoPos(2);
    SendHookKey(editor, WXK_SPACE, wxMOD_CONTROL);
    EXPECT_TRUE(editor->AutoCompActive());
    editor->AutoCompCancel();
    editor->SetText("$Time");
    editor->GotoPos(5);
    SendHookKey(editor, WXK_SPACE, wxMOD_CONTROL);
    EXPECT_FALSE(editor->AutoCompActive());
}

TEST_F(BelEditTest, TipsAndColoursOfKnownNames)
{
    editor->SetColumnTip(L"Time", L"10:00:00");
    editor->SetText("$Time AND $(Thread Id) eq 12 // note");
    editor->Restyle();
    EXPECT_EQ(editor->TipAt(2), L"10:00:00");
    EXPECT_EQ(editor->TipAt(7).substr(0, 7), L"Logical");
    EXPECT_EQ(editor->TipAt(14), L"") << "tips look the word up as written";
    EXPECT_EQ(editor->GetStyleAt(2), CtrlBelEdit::StyleKnown);
    EXPECT_EQ(editor->GetStyleAt(7), CtrlBelEdit::StyleKeyword);
    EXPECT_EQ(editor->GetStyleAt(14), CtrlBelEdit::StyleKnown);
    EXPECT_EQ(editor->GetStyleAt(27), CtrlBelEdit::StyleNumber);
    EXPECT_EQ(editor->GetStyleAt(33), CtrlBelEdit::StyleComment);
}

TEST_F(BelEditTest, ChordsEnterAndUndoSteps)
{
    editor->SetText("a\nb\n");
    editor->SelectAll();
    SendHookKey(editor, 'K', wxMOD_CONTROL);
    EXPECT_TRUE(editor->IsChordPending());
    SendHookKey(editor, 'C', wxMOD_CONTROL);
    EXPECT_EQ(editor->GetText(), "//a\n//b\n");
    EXPECT_EQ(editor->GetSelectedText(), "//a\n//b\n");
    SendHookKey(editor, 'K', wxMOD_CONTROL);
    SendHookKey(editor, 'U', wxMOD_CONTROL);
    EXPECT_EQ(editor->GetText(), "a\nb\n");

    // Any other key cancels the chord, the Ctrl key itself included.
    SendHookKey(editor, 'K', wxMOD_CONTROL);
    SendHookKey(editor, WXK_CONTROL, wxMOD_CONTROL);
    EXPECT_FALSE(editor->IsChordPending());

    editor->ClearAll();
    editor->EmptyUndoBuffer();
    Type("ab");
    editor->Undo();
    EXPECT_EQ(editor->GetText(), "a") << "each typed character is its own undo step";

    editor->SetText("x");
    editor->GotoPos(1);
    SendHookKey(editor, WXK_RETURN);
    EXPECT_EQ(editor->GetText(), "x\n");
}

TEST_F(BelEditTest, InsertedTabsBecomeBlanksAndCarriageReturnsGo)
{
    editor->SetText("");
    editor->AddText("a\tb\r\nc");
    EXPECT_EQ(editor->GetText(), "a    b\nc");
}

TEST_F(BelEditTest, InsertedLinesBreakAfter2048CharactersButAFilterShownStaysWhole)
{
    const std::string literal = "\"" + std::string(3000, 'w') + "\"";
    editor->SetText("");
    editor->AddText(literal);
    const std::string typed = editor->GetText().utf8_string();
    ASSERT_EQ(typed.size(), literal.size() + 1);
    EXPECT_EQ(typed.find('\n'), 2048u);
    // A filter's own text (Filter By over a long entry makes one) is shown as it is: a break
    // inside its string would change what it finds.
    editor->ShowText(literal);
    EXPECT_EQ(editor->GetText().utf8_string(), literal);
}
