#pragma once
// Helpers of the filter-language tests: a source with the columns Time, Level and Message
// (the message column), and compiling and evaluating a text against one row.

#include "filterlang/BoolExp.h"
#include "filterlang/IExpressionNode.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "helpers/MemoryLogSource.h"

#include <boost/regex.hpp>

#include <memory>
#include <string>
#include <vector>

namespace beltest {

inline std::unique_ptr<MemoryLogSource> MakeSource()
{
    return std::make_unique<MemoryLogSource>(
        std::vector<MemoryLogSource::Column>{{"Time", "Time"}, {"Level", "Level"}, {"Message", "Message"}}, 2);
}

// One compiled expression over the three-column source, evaluated against rows.
class Compiled {
public:
    explicit Compiled(const std::string& text, const bel::UserVariables& variables = {})
        : source(MakeSource()), table(bel::MakeLogEntrySymbolTable(source.get(), variables)), expression(table)
    {
        ok = expression.Parse(text, errors);
    }

    // The root's value for a row of (Time, Level, Message).
    const bel::Scalar& Value(std::vector<std::string> r)
    {
        row = std::move(r);
        entry.Set(&row);
        table->SetEntry(&entry);
        steps = 0;
        return expression.GetRoot()->evaluate(steps);
    }

    bool Matches(std::vector<std::string> r)
    {
        row = std::move(r);
        entry.Set(&row);
        table->SetEntry(&entry);
        return expression.Evaluate(steps);
    }

    std::string FirstError() const { return errors.empty() ? "" : errors.begin()->second; }

    std::unique_ptr<MemoryLogSource> source;
    std::shared_ptr<bel::LogEntrySymbolTable> table;
    bel::BoolExp expression;
    bel::ParseErrors errors;
    bool ok = false;
    int steps = 0;

private:
    std::vector<std::string> row;
    MemoryLogEntry entry;
};

// The tree's text with searches of the default column shortened: a bare word X reads X, a
// promoted literal 'X'.
inline std::string Shorten(const std::string& tree)
{
    static const boost::regex word(R"re(\(Message contains word "((?:[^"\\]|\\.)*)"\))re");
    static const boost::regex phrase(R"re(\(Message contains phrase "((?:[^"\\]|\\.)*)"\))re");
    return boost::regex_replace(boost::regex_replace(tree, word, "$1"), phrase, "'$1'");
}

} // namespace beltest
