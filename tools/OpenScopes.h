#pragma once
// The Open Scopes scan: for every value of the context column, the last row seen whose indent
// is above 0. A later row of indent 0 or below closes the context again.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

class LogEntry;

struct OpenScopeRecord {
    int indent = 0;
    unsigned entry = 0;
};

// Ordered by context; looked up by a row's text without copying it.
using OpenScopeTable = std::map<std::string, OpenScopeRecord, std::less<>>;

// The row's entry (null: the row is skipped) and its entry number.
using ScopeRowReader = std::function<LogEntry*(int row, unsigned& entryNumber)>;
// Called with the row number at every 500th row (row 0 included); false stops the scan.
using ScopeProgress = std::function<bool(int row)>;

// Scans rows 0 .. rows - 1 in display order; false when the progress callback stopped it.
bool ScanOpenScopes(int rows, int contextColumn, const ScopeRowReader& read, const ScopeProgress& progress,
                    OpenScopeTable& table);

// One row's effect on the table.
void ApplyScopeRow(OpenScopeTable& table, std::string_view context, int indent, unsigned entry);

// The indent of the first record in table order whose entry is the given one; 0 when none.
int OpenScopeIndentOf(const OpenScopeTable& table, unsigned entry);
