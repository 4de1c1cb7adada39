#pragma once
// What the filter expression editor knows of the filter language, without a window: the
// symbol maps (columns "$Name", user variables "%name" with "%env" and its environment
// children, operator words), the word rules, the completion prefix and list, the tips and the
// comment commands. The editor window (CtrlBelEdit) asks these for its colours, tips and lists.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct BelSymbol;
using BelSymbolMap = std::map<std::wstring, BelSymbol>;

struct BelSymbol {
    int image = -1;
    std::wstring tip;
    std::shared_ptr<BelSymbolMap> children;
};

struct BelCompletionItem {
    std::wstring text;
    int image = -1;
};

class BelEditSymbols {
public:
    // The operator words, then the variables with the process environment.
    BelEditSymbols();

    // Names with or without their sign; an empty name is ignored.
    void AddColumnSymbol(std::wstring name, int image, std::wstring tip);
    void SetColumnTip(std::wstring name, std::wstring tip);
    void ClearColumnSymbols() { columns_.clear(); }
    void AddVariableSymbol(std::wstring name, std::wstring tip);
    // Empties the variables and adds "%env" with the environment read afresh.
    void ResetVariableSymbols();
    // The same from a given environment (entries "NAME=VALUE").
    void ResetVariableSymbols(const std::vector<std::wstring>& environment);

    const BelSymbolMap& Columns() const { return columns_; }
    const BelSymbolMap& Variables() const { return variables_; }
    const BelSymbolMap& Operators() const { return operators_; }

    static bool IsWordDelimiter(wchar_t c);
    // The word at an offset: [start, end).
    static std::pair<std::size_t, std::size_t> FindWordBounds(std::size_t offset, const std::wstring& text);
    // Whether the offset lies in a comment or a string.
    static bool InCommentOrString(const std::wstring& text, std::size_t offset);
    static bool IsKnownVariable(std::wstring name, const BelSymbolMap& map);

    enum class WordColor { Unchanged, Punctuation, KnownName, Number };
    // The colour of a character outside comments and strings.
    WordColor GetCharColor(const std::wstring& text, std::size_t offset) const;
    std::optional<std::wstring> GetTipText(const std::wstring& word) const;

    struct Prefix {
        std::wstring text;
        // Where the list is placed (just after the sign, or the caret).
        std::size_t position = 0;
    };
    std::optional<Prefix> GetCompletionPrefix(const std::wstring& text, std::size_t caret) const;
    static std::wstring GetQualifiedName(const std::wstring& text, std::size_t position);
    std::vector<BelCompletionItem> FillCompletionList(const std::wstring& prefix) const;
    std::vector<BelCompletionItem> AllOperators() const;
    // The text a chosen item inserts: names with blanks get parentheses after their sign.
    static std::wstring OnCompletionChosen(std::wstring item);

    // The comment commands: the new text and how many "//" were added or removed.
    static std::pair<std::wstring, int> CommentText(const std::wstring& selection);
    static std::pair<std::wstring, int> UncommentText(const std::wstring& selection);

private:
    static void AddVariableCompletions(std::wstring prefix, const BelSymbolMap& map,
                                       std::vector<BelCompletionItem>& out);

    BelSymbolMap columns_;
    BelSymbolMap variables_;
    BelSymbolMap operators_;
};
