// Fuzzes the reader of first-version filter files and the conversion of their sets: no input
// crashes, and every set with an enabled condition whose texts the language can hold (printable
// ASCII, column names without ")", no pattern of the user's own, no "%" in a whole word)
// converts to a text that parses.

#include "core/XmlParserError.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FirstVersionImport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool Printable(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Whether the language can write every part of the set's expressions.
bool Representable(const FilterSet& set, bool& anyEnabled)
{
    anyEnabled = false;
    for (const auto& top : set.expressions) {
        anyEnabled = anyEnabled || top->enabled;
        for (const FilterExpression* e = top.get(); e; e = e->next.get()) {
            // A first-version pattern is the user's own; one the regex engine refuses fails later.
            if (!Printable(e->text) || !Printable(e->columnName) || e->columnName.find(')') != std::string::npos ||
                e->regularExpression)
                return false;
            // In a pattern, a "%" the language reads as a variable takes the characters after
            // it (an escaping backslash too) as the variable's name.
            if (e->matchWholeWord && e->text.find('%') != std::string::npos)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    XmlFilterDoc doc;
    try {
        firstversion::ParseFilterDoc(std::string(reinterpret_cast<const char*>(data), size), doc);
    } catch (const XmlParserError&) {
        return 0;
    }
    static const auto symbols = bel::MakeLogEntrySymbolTable(nullptr, {});
    for (const auto& set : doc.sets) {
        for (const auto& top : set->expressions)
            for (FilterExpression* e = top.get(); e; e = e->next.get())
                e->ResolveColumn(nullptr);
        const std::string text = firstversion::ConvertSet(*set);
        bool anyEnabled = false;
        if (!Representable(*set, anyEnabled) || !anyEnabled)
            continue;
        bel::BoolExp expression(symbols);
        bel::ParseErrors errors;
        if (!expression.Parse(text, errors)) {
            std::fprintf(stderr, "converted text does not parse:\n%s\n%s\n", text.c_str(),
                         bel::FormatParseErrors(errors).c_str());
            std::abort();
        }
    }
    return 0;
}
