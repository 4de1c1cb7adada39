/*
 * Feeds rows in display order through ApplyScopeRow, which replaces or erases the record of the
 * row's context, so the order of rows decides what stays open. OpenScopeIndentOf then searches
 * that table by entry number.
 */
#include "tools/OpenScopes.h"

#include "core/LogEntry.h"

void ApplyScopeRow(OpenScopeTable& table, std::string_view context, int indent, unsigned entry)
{
    // Most rows close nothing and open nothing.
    if (indent <= 0 && table.empty())
        return;
    const auto it = table.find(context);
    if (it != table.end()) {
        if (indent > 0)
            it->second = {indent, entry};
        else
            table.erase(it);
    } else if (indent > 0) {
        table.emplace(std::string(context), OpenScopeRecord{indent, entry});
    }
}

bool ScanOpenScopes(int rows, int contextColumn, const ScopeRowReader& read, const ScopeProgress& progress,
                    OpenScopeTable& table)
{
    for (int row = 0; row < rows; ++row) {
        // Stopping at row 500 leaves the effects of rows 0 to 499 in the table.
        if (row % 500 == 0 && progress && !progress(row))
            return false;
        unsigned number = 0;
        LogEntry* entry = read(row, number);
        if (!entry)
            continue;
        const char* text = entry->GetColumnText(contextColumn);
        // Null text counts as the empty context, so such rows share one record.
        ApplyScopeRow(table, text ? std::string_view(text) : std::string_view(), entry->GetIndent(), number);
    }
    return true;
}

int OpenScopeIndentOf(const OpenScopeTable& table, unsigned entry)
{
    // The table is ordered by context, not entry, so this walks the records.
    for (const auto& [context, record] : table)
        if (record.entry == entry)
            return record.indent;
    return 0;
}
