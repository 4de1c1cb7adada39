/*
 * Keeps the symbol tables of a filter-expression editor and answers its questions about text: how
 * to colour a character, which tip to show and what to offer for completion. Columns are stored
 * under names that begin with "$", variables under "%", and operators as plain words. Colouring
 * finds the word with FindWordBounds and looks it up; completion goes from the caret through
 * GetCompletionPrefix and GetQualifiedName to a prefix, which FillCompletionList turns into items.
 * Resetting the variables empties their table, so variables have to be added after it. The text
 * functions work on strings passed in and keep no editor state.
 */
#include "controls/BelEditSymbols.h"

#include <cwchar>
#include <cwctype>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// The first string of each pair is the exact key that GetTipText and FillCompletionList look up,
// so it must match the spelling typed in an expression.
const wchar_t* const OperatorTips[][2] = {
    {L"OR", L"Logical disjunctive binary operator.  Short-circuited; that is, if the first(left) operand evaluates "
            L"to true then the second(right) operand is not evaluated."},
    {L"AND", L"Logical conjunction binary operator.  Short-circuited; that is, if the first(left) operand evaluates "
             L"to false then the second(right) operand is not evaluated."},
    {L"eq", L"Equal =="},
    {L"ne", L"Not equal !="},
    {L"le", L"Less than or equal to <="},
    {L"lt", L"Less than <"},
    {L"ge", L"Greater than or equal to >="},
    {L"gt", L"Greater than >"},
    {L"equals", L"Case-sensitive string match.  Determines if the entire sequence is the same."},
    {L"starts_with", L"Case-sensitive begin of string match.  Determines if a subsequence is at the beginning."},
    {L"ends_with", L"Case-sensitive end of string match.  Determines if a subsequence is at the end."},
    {L"contains", L"Case-sensitive substring match.  Determines if a subsequence exists within."},
    {L"regex_match", L"Case-sensitive regular expression string match.  Determines if the entire sequence matches "
                     L"the regular expression."},
    {L"regex_search", L"Case-sensitive regular expression substring search.  Determines if a subsequence matches the "
                      L"regular expression."},
    {L"iequals", L"Case-insensitive string match.  Determines if a the entire sequence is the same, ignoring case."},
    {L"istarts_with", L"Case-insensitive begin of string match.  Determines if a subsequence is at the beginning, "
                      L"ignoring case."},
    {L"iends_with", L"Case-insensitive end of string match.  Determines if a subsequence is at the end, ignoring "
                    L"case."},
    {L"icontains", L"Case-insensitive substring match.  Determines if a subsequence exists within, ignoring case."},
    {L"iregex_match", L"Case-insensitive regular expression string match.  Determines if the entire sequence "
                      L"matches the regular expression, ignoring case."},
    {L"iregex_search", L"Case-insensitive regular expression substring search.  Determines if a subsequence "
                       L"matches the regular expression, ignoring case."},
};

// Characters that keep an environment name out of the "%env" children.
const std::wstring BadEnvironmentCharacters = L" \t\n,./?<>;:\"'{[}]~`^*()-+!$%=";
// Unlike the set above, this one lacks ".", "$" and "%": a sign belongs to its word, and
// FindWordBounds treats the dot by itself.
const std::wstring WordDelimiters = L" \t\n,/?<>;:\"'{[}]~`^*()-+=!";

// "Thread" becomes "$Thread", while "$Thread" and an empty name come back unchanged, so callers
// may pass a name with or without its sign.
std::wstring WithSign(std::wstring name, wchar_t sign)
{
    if (!name.empty() && name[0] != sign)
        name.insert(name.begin(), sign);
    return name;
}

// True on the last character of ".", "->" or "::". The position must lie inside the text.
bool IsSeparatorEnd(const std::wstring& text, std::size_t p)
{
    const wchar_t c = text[p];
    return c == L'.' || (c == L'>' && p > 0 && text[p - 1] == L'-') || (c == L':' && p > 0 && text[p - 1] == L':');
}

// "$(Name)" as written becomes "$Name".
std::wstring ReduceParenthesised(const std::wstring& word)
{
    // "$(Thread Id)" has 12 characters, so 9 are taken from index 2 and the result is "$Thread
    // Id". The size test leaves the empty "$()" as it is.
    if (word.size() > 3 && word[1] == L'(' && word.back() == L')')
        return word.substr(0, 1) + word.substr(2, word.size() - 3);
    return word;
}

} // namespace

BelEditSymbols::BelEditSymbols()
{
    for (const auto& entry : OperatorTips)
        operators_[entry[0]] = BelSymbol{-1, entry[1], nullptr};
    ResetVariableSymbols();
}

// A second call with the same name replaces image and tip, whereas AddVariableSymbol keeps the
// first entry.
void BelEditSymbols::AddColumnSymbol(std::wstring name, int image, std::wstring tip)
{
    if (name.empty())
        return;
    columns_[WithSign(std::move(name), L'$')] = BelSymbol{image, std::move(tip), nullptr};
}

// Changes the tip only; the image stays, and a name that is not in the table is ignored.
void BelEditSymbols::SetColumnTip(std::wstring name, std::wstring tip)
{
    if (name.empty())
        return;
    const auto it = columns_.find(WithSign(std::move(name), L'$'));
    if (it != columns_.end())
        it->second.tip = std::move(tip);
}

void BelEditSymbols::AddVariableSymbol(std::wstring name, std::wstring tip)
{
    if (name.empty())
        return;
    // try_emplace leaves an existing entry alone, so adding "env" cannot replace "%env" and lose
    // its children.
    variables_.try_emplace(WithSign(std::move(name), L'%'), BelSymbol{-1, std::move(tip), nullptr});
}

void BelEditSymbols::ResetVariableSymbols()
{
    std::vector<std::wstring> environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::mbstate_t state{};
        const char* source = *entry;
        // The call with a null target only measures, without the terminator. An entry that is not
        // valid in the current locale's encoding yields -1 and is skipped.
        const std::size_t length = std::mbsrtowcs(nullptr, &source, 0, &state);
        if (length == static_cast<std::size_t>(-1))
            continue;
        std::wstring wide(length, L'\0');
        source = *entry;
        std::mbsrtowcs(wide.data(), &source, length, &state);
        environment.push_back(std::move(wide));
    }
    ResetVariableSymbols(environment);
}

// Drops every variable, including those from AddVariableSymbol, and leaves "%env" as the only one.
void BelEditSymbols::ResetVariableSymbols(const std::vector<std::wstring>& environment)
{
    variables_.clear();
    auto children = std::make_shared<BelSymbolMap>();
    for (const std::wstring& entry : environment) {
        // "HOME=/root" gives "HOME"; an entry without "=" is taken whole. A name with a dot is
        // refused below, as IsKnownVariable would split it there.
        const std::wstring name = entry.substr(0, entry.find(L'='));
        if (name.empty() || name.find_first_of(BadEnvironmentCharacters) != std::wstring::npos)
            continue;
        (*children)[name] = BelSymbol{};
    }
    // The parent's key carries the sign but its children's keys do not, because they are looked up
    // after the dot, as in "%env.HOME".
    variables_[L"%env"] = BelSymbol{-1, L"OS Environment Variables", children};
}

bool BelEditSymbols::IsWordDelimiter(wchar_t c)
{
    return WordDelimiters.find(c) != std::wstring::npos;
}

// Returns start and end with the end excluded. An equal pair means there is no word, as on a
// delimiter, and an offset past the end counts as the last character.
std::pair<std::size_t, std::size_t> BelEditSymbols::FindWordBounds(std::size_t offset, const std::wstring& text)
{
    if (text.empty())
        return {0, 0};
    if (offset >= text.size())
        offset = text.size() - 1;
    const auto isSign = [](wchar_t c) { return c == L'$' || c == L'%'; };
    // A sign with a parenthesised name: "$(Thread Id)" from its sign.
    if (isSign(text[offset]) && offset + 1 < text.size() && text[offset + 1] == L'(') {
        // The name may hold blanks, which would otherwise end the word: offset 0 of "$(Thread Id)"
        // gives {0, 12}.
        const std::size_t close = text.find(L')', offset + 2);
        if (close != std::wstring::npos && close > offset + 2)
            return {offset, close + 1};
    }
    // Inside the parentheses of such a name.
    std::size_t paren = text.find_last_of(L"()", offset);
    // The nearest parenthesis to the left must be an opening one right after a sign. Offset 5 in
    // "$(Thread Id)" finds it at 1 and the closing one at 11, so the result is again {0, 12}.
    if (paren != std::wstring::npos && text[paren] == L'(' && paren > 0 && isSign(text[paren - 1])) {
        const std::size_t close = text.find(L')', offset);
        if (close != std::wstring::npos && close > paren + 1)
            return {paren - 1, close + 1};
    }
    if (IsWordDelimiter(text[offset]))
        return {offset, offset};
    // On a dot the word is what follows it: offset 4 in "%env.HOME" gives {5, 9}.
    if (text[offset] == L'.') {
        std::size_t end = offset + 1;
        while (end < text.size() && !IsWordDelimiter(text[end]))
            ++end;
        return {offset + 1, end};
    }
    // The left end stops after a dot but the right end runs across dots. In "%env.HOME" offset 1
    // gives the whole {0, 9}, offset 6 only {5, 9}. GetQualifiedName and the ".." case in
    // AddVariableCompletions depend on this.
    std::size_t start = offset;
    while (start > 0 && !IsWordDelimiter(text[start - 1]) && text[start - 1] != L'.')
        --start;
    std::size_t end = offset;
    while (end < text.size() && !IsWordDelimiter(text[end]))
        ++end;
    return {start, end};
}

// Scans from the start of the text, because a quote or slash only has meaning in the light of what
// came before it. The offset is a caret position, between two characters.
bool BelEditSymbols::InCommentOrString(const std::wstring& text, std::size_t offset)
{
    std::size_t i = 0;
    while (i < text.size() && i < offset) {
        if (text.compare(i, 2, L"//") == 0) {
            const std::size_t end = text.find(L'\n', i);
            if (end == std::wstring::npos || end >= offset)
                return true;
            i = end + 1;
        } else if (text.compare(i, 2, L"/*") == 0) {
            const std::size_t end = text.find(L"*/", i + 2);
            if (end == std::wstring::npos || end + 2 > offset)
                return true;
            i = end + 2;
        } else if (text[i] == L'"') {
            const std::size_t end = text.find(L'"', i + 1);
            if (end == std::wstring::npos || end >= offset)
                return true;
            i = end + 1;
        } else {
            ++i;
        }
    }
    return false;
}

// Follows a dotted path one level per call. "%env.HOME" splits into "%env" and ".HOME"; the rest
// goes to the children, where the leading dot is dropped and "HOME" is looked up.
bool BelEditSymbols::IsKnownVariable(std::wstring name, const BelSymbolMap& map)
{
    const std::size_t first = name.find_first_not_of(L'.');
    name = first == std::wstring::npos ? std::wstring() : name.substr(first);
    const std::size_t dot = name.find(L'.');
    const std::wstring head = name.substr(0, dot);
    const std::wstring rest = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
    const auto it = map.find(head);
    if (it == map.end())
        return false;
    // A trailing dot still counts as known, so "%env." passes while the next part has yet to be
    // typed.
    if (rest.empty() || rest == L".")
        return true;
    return it->second.children && IsKnownVariable(rest, *it->second.children);
}

BelEditSymbols::WordColor BelEditSymbols::GetCharColor(const std::wstring& text, std::size_t offset) const
{
    const wchar_t c = text[offset];
    // "$" and "%" are punctuation too, so the sign gets this colour and only the characters after
    // it can show a known name. The offset must be inside the text.
    if (std::iswpunct(c) && c != L'_')
        return WordColor::Punctuation;
    const auto [start, end] = FindWordBounds(offset, text);
    const std::wstring word = text.substr(start, end - start);
    if (word.empty())
        return WordColor::Unchanged;
    if (word[0] == L'$')
        return columns_.count(ReduceParenthesised(word)) ? WordColor::KnownName : WordColor::Unchanged;
    if (word[0] == L'%')
        return IsKnownVariable(ReduceParenthesised(word), variables_) ? WordColor::KnownName : WordColor::Unchanged;
    wchar_t* stop = nullptr;
    errno = 0;
    // Base 0 accepts decimal, hexadecimal and octal forms, and the whole word must be used up:
    // "0x1F" is a number, while "12ab" and "09" are not.
    std::wcstol(word.c_str(), &stop, 0);
    if (stop && *stop == L'\0' && stop != word.c_str())
        return WordColor::Number;
    return WordColor::Unchanged;
}

std::optional<std::wstring> BelEditSymbols::GetTipText(const std::wstring& word) const
{
    // The keys start with "$", with "%" or with no sign, so a word can match in one table at most.
    // Children are not searched, and an empty tip is returned as an empty string, not as nullopt.
    for (const BelSymbolMap* map : {&columns_, &variables_, &operators_}) {
        const auto it = map->find(word);
        if (it != map->end())
            return it->second.tip;
    }
    return std::nullopt;
}

// Walks left from the position and puts each word and separator in front of what it has. In "a->b"
// from position 3 it takes "b", then "->", then "a", and returns "a->b".
std::wstring BelEditSymbols::GetQualifiedName(const std::wstring& text, std::size_t position)
{
    std::wstring separator;
    std::wstring collected;
    if (position >= text.size())
        return std::wstring();
    auto takeSeparator = [&](std::size_t& p) {
        if (!IsSeparatorEnd(text, p))
            return false;
        separator = text[p] == L'.' ? L"." : (text[p] == L'>' ? L"->" : L"::");
        // With nothing to the left of the separator p must not move, as it would wrap below zero.
        // The separator is set already and still leads the result.
        if (p < separator.size())
            return false;
        p -= separator.size();
        return true;
    };
    std::size_t p = position;
    if (IsSeparatorEnd(text, p) && !takeSeparator(p))
        return separator + collected;
    for (;;) {
        if (p + 1 < text.size() && text[p + 1] == L'(') {
            // A parenthesised name is returned whole, up to its closing parenthesis. Without one
            // only the sign is returned, for which FillCompletionList offers the full list.
            const std::size_t close = text.find(L')', p + 1);
            return close == std::wstring::npos ? text.substr(p, 1) : text.substr(p, close - p + 1);
        }
        const auto [start, end] = FindWordBounds(p, text);
        if (start == end)
            break;
        collected = text.substr(start, end - start) + separator + collected;
        separator.clear();
        if (start == 0)
            break;
        std::size_t before = start - 1;
        if (!IsSeparatorEnd(text, before) || !takeSeparator(before))
            break;
        p = before;
    }
    return separator + collected;
}

// Gives no prefix inside a comment or string, nor where no name is found. Otherwise it steps left
// from the caret to the nearest sign, dot or delimiter and reads the name there.
std::optional<BelEditSymbols::Prefix> BelEditSymbols::GetCompletionPrefix(const std::wstring& text,
                                                                          std::size_t caret) const
{
    if (caret > text.size())
        caret = text.size();
    if (InCommentOrString(text, caret))
        return std::nullopt;
    std::size_t p = caret;
    for (;;) {
        if (p < text.size()) {
            const wchar_t c = text[p];
            if (c == L'$' || c == L'%' || c == L'.' || c == L' ' || IsWordDelimiter(c)) {
                // A blank is not part of the word, so reading starts after it. If the blank ends
                // the text, the name comes out empty and there is no completion.
                if (c == L' ')
                    ++p;
                break;
            }
        }
        if (p == 0)
            break;
        --p;
    }
    const std::wstring name = GetQualifiedName(text, p);
    if (name.empty())
        return std::nullopt;
    Prefix prefix;
    prefix.text = name;
    // For "$Th" with the caret at 3, p is 0 and the position is 1, right after the sign. Without a
    // sign the caret itself is used.
    prefix.position = p < text.size() && (text[p] == L'$' || text[p] == L'%') ? p + 1 : caret;
    return prefix;
}

void BelEditSymbols::AddVariableCompletions(std::wstring prefix, const BelSymbolMap& map,
                                            std::vector<BelCompletionItem>& out)
{
    // "%" asks for the top level and ".." for the children of the variable before it. Typing
    // "%env." reaches here as "%env..", since GetQualifiedName adds the dot to a word that already
    // ends in one; the recursion then passes "..".
    if (prefix == L"%" || prefix == L"..") {
        for (const auto& [key, symbol] : map)
            out.push_back({key, symbol.image});
        return;
    }
    const std::size_t first = prefix.find_first_not_of(L'.');
    prefix = first == std::wstring::npos ? std::wstring() : prefix.substr(first);
    const std::size_t dot = prefix.find(L'.');
    // A part with no dot after it, such as "%en", adds nothing.
    if (dot == std::wstring::npos)
        return;
    const auto it = map.find(prefix.substr(0, dot));
    const std::wstring rest = prefix.substr(dot);
    if (it != map.end() && !rest.empty() && it->second.children)
        AddVariableCompletions(rest, *it->second.children, out);
}

// The prefix picks the table but does not narrow the columns or operators: "$Th" offers every
// column. A prefix that is already a full name gives an empty list.
std::vector<BelCompletionItem> BelEditSymbols::FillCompletionList(const std::wstring& prefix) const
{
    std::vector<BelCompletionItem> out;
    if (prefix.empty())
        return out;
    if (prefix[0] == L'$') {
        if (!columns_.count(prefix))
            for (const auto& [key, symbol] : columns_)
                out.push_back({key, symbol.image});
    } else if (prefix[0] == L'%') {
        if (!variables_.count(prefix))
            AddVariableCompletions(prefix, variables_, out);
    } else if (!operators_.count(prefix)) {
        out = AllOperators();
    }
    return out;
}

std::vector<BelCompletionItem> BelEditSymbols::AllOperators() const
{
    std::vector<BelCompletionItem> out;
    for (const auto& [key, symbol] : operators_)
        out.push_back({key, symbol.image});
    return out;
}

std::wstring BelEditSymbols::OnCompletionChosen(std::wstring item)
{
    const std::size_t sign = item.find_first_of(L"$%");
    // Only an item with a blank after its sign is wrapped: "$Thread Id" becomes "$(Thread Id)",
    // the form FindWordBounds reads as one word, while "$Text" stays.
    if (sign != std::wstring::npos && item.find_first_of(L" \t\r\n", sign) != std::wstring::npos) {
        item.insert(sign + 1, 1, L'(');
        item += L')';
    }
    return item;
}

// Returns the new text and the number of markers added, not of characters. "a\nb\n" becomes
// "//a\n//b\n" with 2, as a newline at the very end opens no further line; an empty selection
// gives "//" with 1.
std::pair<std::wstring, int> BelEditSymbols::CommentText(const std::wstring& selection)
{
    std::wstring out = L"//";
    int added = 1;
    for (std::size_t i = 0; i < selection.size(); ++i) {
        out += selection[i];
        if (selection[i] == L'\n' && i + 1 < selection.size()) {
            out += L"//";
            ++added;
        }
    }
    return {out, added};
}

std::pair<std::wstring, int> BelEditSymbols::UncommentText(const std::wstring& selection)
{
    std::wstring text = selection;
    int removed = 0;
    if (text.compare(0, 2, L"//") == 0) {
        text.erase(0, 2);
        ++removed;
    }
    // The search resumes behind the newline just handled, so each line loses one marker at most:
    // "////a" becomes "//a". Markers after an indent are left alone.
    for (std::size_t p = text.find(L"\n//"); p != std::wstring::npos; p = text.find(L"\n//", p + 1)) {
        text.erase(p + 1, 2);
        ++removed;
    }
    return {text, removed};
}
