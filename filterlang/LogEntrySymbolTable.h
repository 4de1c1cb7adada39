#pragma once
// The symbol table over a log source's columns, the user variables and the environment.
// Column names become column indexes; the empty name is the default (message) column.
// Made without a source, it accepts every name as a new symbol.

#include "filterlang/ISymbolTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class LogEntry;
class LogSource;

namespace bel {

using UserVariables = std::map<std::string, std::string>;

class LogEntrySymbolTable : public ISymbolTable {
public:
    // source may be null. userVariables: the filter manager's variable values, copied now.
    LogEntrySymbolTable(LogSource* source, const UserVariables& userVariables);

    // The entry whose columns the next evaluation reads; not owned.
    void SetEntry(LogEntry* entry) { this->entry = entry; }
    // The id of the only name resolved while compiling, or -1.
    int GetSingleReferencedColumn() const;
    // The user variable values copied when the table was made.
    const UserVariables& GetUserVariables() const { return userVariables; }

    const Scalar& GetDefaultValue() override;
    void* Reserved() override;
    int ResolveSymbol(const std::string& name, std::string* displayName) override;
    const Scalar& GetSymbolValue(int id) override;
    const Scalar& GetVariableValue(const std::string& name) override;

private:
    bool acceptsNewSymbols = false;
    int nextId = 0;
    std::map<std::string, int> ids;
    std::map<std::string, std::string> displayNames;
    std::map<std::string, std::uint64_t> useCounts;
    LogEntry* entry = nullptr;
    UserVariables userVariables;
    Scalar value{""};
};

std::shared_ptr<LogEntrySymbolTable> MakeLogEntrySymbolTable(LogSource* source, const UserVariables& userVariables);

} // namespace bel
