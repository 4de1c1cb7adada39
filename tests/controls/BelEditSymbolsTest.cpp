/*
 * Checks the symbol table that feeds the expression editor: the word at an offset, completion
 * lists, colours, tips and commenting out lines. Tests that need a filled table start from
 * MakeSymbols, and ListAtEnd runs the two completion steps in their order, first the prefix at the
 * end of the text, then the list for that prefix. Static functions are tested on bare strings.
 */
#include "controls/BelEditSymbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "ProgramFiles(x86)", "A.B" and the entry with nothing before its equals sign must stay out of
// the completion list. "Time" comes without its sign and "$Thread Id" with it; both end up under a
// name with a single sign.
BelEditSymbols MakeSymbols()
{
    BelEditSymbols symbols;
    symbols.ResetVariableSymbols({L"PATH=/bin", L"HOME=/home/u", L"ProgramFiles(x86)=C:\\x", L"=odd", L"A.B=1"});
    symbols.AddVariableSymbol(L"user", L"");
    symbols.AddColumnSymbol(L"Time", 0, L"");
    symbols.AddColumnSymbol(L"$Thread Id", 1, L"");
    return symbols;
}

std::vector<std::wstring> Texts(const std::vector<BelCompletionItem>& items)
{
    std::vector<std::wstring> out;
    for (const BelCompletionItem& item : items)
        out.push_back(item.text);
    return out;
}

// What typing or Ctrl+Space at the end of the text lists.
std::vector<std::wstring> ListAtEnd(const BelEditSymbols& symbols, const std::wstring& text)
{
    // No prefix and a prefix that matches nothing both become an empty list here, so a test that
    // must tell them apart calls GetCompletionPrefix itself, as the comment and string cases do.
    const auto prefix = symbols.GetCompletionPrefix(text, text.size());
    return prefix ? Texts(symbols.FillCompletionList(prefix->text)) : std::vector<std::wstring>();
}

} // namespace

TEST(BelEditSymbols, WordBounds)
{
    struct Case {
        std::wstring text;
        std::size_t offset;
        std::wstring word;
    };
    // An offset inside $(...) gives the whole name, sign and parentheses included. A dot cuts off
    // what stands before it only for offsets on or after it: in "a eq 1.5" offset 5 gives 1.5,
    // while 6, the dot itself, gives 5. Offset 9, past the end of "x", still finds x.
    const std::vector<Case> cases = {
        {L"$(Thread Id) eq 1", 0, L"$(Thread Id)"},
        {L"$(Thread Id) eq 1", 5, L"$(Thread Id)"},
        {L"$(Thread Id) eq 1", 10, L"$(Thread Id)"},
        {L"a eq 1.5", 5, L"1.5"},
        {L"a eq 1.5", 6, L"5"},
        {L"a eq 1.5", 7, L"5"},
        {L"a eq 1.5", 1, L""},
        {L"%env.PATH", 2, L"%env.PATH"},
        {L"%env.PATH", 4, L"PATH"},
        {L"x", 9, L"x"},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        const auto [start, end] = BelEditSymbols::FindWordBounds(c.offset, c.text);
        EXPECT_EQ(c.text.substr(start, end - start), c.word) << c.offset;
    }
}

TEST(BelEditSymbols, CompletionListsForWhatIsTyped)
{
    const BelEditSymbols symbols = MakeSymbols();
    // The typed letters do not narrow the list: "$Ti" still gets $Thread Id. The names come
    // sorted, though Time was added first.
    const std::vector<std::wstring> columns = {L"$Thread Id", L"$Time"};
    EXPECT_EQ(ListAtEnd(symbols, L"$"), columns);
    EXPECT_EQ(ListAtEnd(symbols, L"a eq $Ti"), columns);
    EXPECT_TRUE(ListAtEnd(symbols, L"$Time").empty()) << "an exact column name lists nothing";
    EXPECT_EQ(ListAtEnd(symbols, L"%"), (std::vector<std::wstring>{L"%env", L"%user"}));
    // Names with characters of the language's syntax are never offered.
    EXPECT_EQ(ListAtEnd(symbols, L"%env."), (std::vector<std::wstring>{L"HOME", L"PATH"}));
    // The prefix for a member list ends in a second dot; ListAtEnd passes on this text, not the
    // typed one.
    EXPECT_EQ(symbols.GetCompletionPrefix(L"%env.", 5)->text, L"%env..");
    EXPECT_EQ(ListAtEnd(symbols, L"x eq 1.").size(), 20u) << "a dot after a number lists the operator words";
    EXPECT_TRUE(ListAtEnd(symbols, L"(b").empty()) << "no word after a parenthesis";
    EXPECT_EQ(ListAtEnd(symbols, L"a b").size(), 20u);
    EXPECT_TRUE(ListAtEnd(symbols, L"a contains").empty()) << "a complete operator word";
    EXPECT_FALSE(symbols.GetCompletionPrefix(L"// $", 4)) << "nothing inside a comment";
    EXPECT_FALSE(symbols.GetCompletionPrefix(L"\"$", 2)) << "nothing inside a string";
    EXPECT_EQ(symbols.GetCompletionPrefix(L"a eq $", 6)->position, 6u) << "the list stands after the sign";
}

TEST(BelEditSymbols, ChosenNamesWithBlanksGetParentheses)
{
    EXPECT_EQ(BelEditSymbols::OnCompletionChosen(L"$Thread Id"), L"$(Thread Id)");
    EXPECT_EQ(BelEditSymbols::OnCompletionChosen(L"$Time"), L"$Time");
    EXPECT_EQ(BelEditSymbols::OnCompletionChosen(L"contains"), L"contains");
}

TEST(BelEditSymbols, ColoursTipsAndKnownNames)
{
    const BelEditSymbols symbols = MakeSymbols();
    using C = BelEditSymbols::WordColor;
    const std::wstring text = L"$(Thread Id) eq 0x1F AND $Nope lt 1.5 OR %env.PATH eq %env.PATH.x";
    EXPECT_EQ(symbols.GetCharColor(text, 0), C::Punctuation);
    EXPECT_EQ(symbols.GetCharColor(text, 3), C::KnownName);
    EXPECT_EQ(symbols.GetCharColor(text, 17), C::Number);
    EXPECT_EQ(symbols.GetCharColor(text, text.find(L"Nope")), C::Unchanged);
    EXPECT_EQ(symbols.GetCharColor(text, text.find(L"1.5")), C::Unchanged) << "the word at the 1 is 1.5";
    EXPECT_EQ(symbols.GetCharColor(text, text.find(L"1.5") + 2), C::Number);
    EXPECT_EQ(symbols.GetCharColor(text, text.find(L"%env") + 1), C::KnownName);
    // Four back from the last PATH is the e of its %env, so the word looked up is the whole
    // %env.PATH.x.
    EXPECT_EQ(symbols.GetCharColor(text, text.rfind(L"PATH") - 4), C::Unchanged) << "%env.PATH.x is unknown";

    EXPECT_TRUE(BelEditSymbols::IsKnownVariable(L"%env", symbols.Variables()));
    EXPECT_TRUE(BelEditSymbols::IsKnownVariable(L"%env.", symbols.Variables()));
    EXPECT_FALSE(BelEditSymbols::IsKnownVariable(L"%env.NOPE", symbols.Variables()));

    EXPECT_EQ(symbols.GetTipText(L"AND")->substr(0, 18), L"Logical conjunctio");
    EXPECT_FALSE(symbols.GetTipText(L"and")) << "only the upper-case word has a tip";
    EXPECT_FALSE(symbols.GetTipText(L"NOT"));
    EXPECT_EQ(*symbols.GetTipText(L"%env"), L"OS Environment Variables");
    EXPECT_FALSE(symbols.GetTipText(L"$(Thread Id)")) << "tips look the word up as written";
}

TEST(BelEditSymbols, SymbolOperations)
{
    BelEditSymbols symbols = MakeSymbols();
    symbols.AddColumnSymbol(L"", 3, L"ignored");
    symbols.SetColumnTip(L"Time", L"10:00");
    symbols.SetColumnTip(L"Missing", L"x");
    EXPECT_EQ(*symbols.GetTipText(L"$Time"), L"10:00");
    symbols.AddColumnSymbol(L"Time", 5, L"");
    EXPECT_EQ(symbols.Columns().at(L"$Time").image, 5);
    // Still two: the empty name was dropped, the tip for Missing made no entry, and adding Time
    // again changed its image from 0 to 5 in place.
    EXPECT_EQ(symbols.Columns().size(), 2u);
    symbols.AddVariableSymbol(L"%user", L"kept");
    EXPECT_EQ(symbols.Variables().at(L"%user").tip, L"") << "an existing variable is left unchanged";
    symbols.ClearColumnSymbols();
    EXPECT_TRUE(symbols.Columns().empty());
}

TEST(BelEditSymbols, CommentAndUncommentSelections)
{
    // The number counts the lines changed: the line break at the end opens no third line, and
    // uncommenting does not count lines without the marker, so three lines with two markers give
    // 2.
    EXPECT_EQ(BelEditSymbols::CommentText(L"a\nb\n"), std::make_pair(std::wstring(L"//a\n//b\n"), 2));
    EXPECT_EQ(BelEditSymbols::CommentText(L"a"), std::make_pair(std::wstring(L"//a"), 1));
    EXPECT_EQ(BelEditSymbols::UncommentText(L"//a\n//b\nc"), std::make_pair(std::wstring(L"a\nb\nc"), 2));
    EXPECT_EQ(BelEditSymbols::UncommentText(L"a\n//b"), std::make_pair(std::wstring(L"a\nb"), 1));
}
