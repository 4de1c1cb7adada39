#include "filterlang/LogEntrySymbolTable.h"

#include "core/LogEntry.h"
#include "core/LogSource.h"

#include <cstdlib>
#include <stdexcept>

namespace bel {

namespace {

const Scalar defaultValue(0);

const char* Text(const char* s)
{
    return s ? s : "";
}

} // namespace

LogEntrySymbolTable::LogEntrySymbolTable(LogSource* source, const UserVariables& variables) : userVariables(variables)
{
    if (!source) {
        acceptsNewSymbols = true;
        ids[""] = nextId++;
        displayNames[""] = "Message";
        return;
    }
    int count = source->GetColumnCount();
    for (int i = 0; i < count; ++i) {
        std::string name = Text(source->GetColumnName(i));
        if (ids.emplace(name, i).second) // the first column of a name wins
            displayNames[name] = Text(source->GetColumnLabel(i));
    }
    int message = source->GetMessageColumn();
    if (message >= 0 && message < count) {
        int id = ids[Text(source->GetColumnName(message))];
        ids[""] = id;
        displayNames[""] = Text(source->GetColumnLabel(id));
    } else {
        // No message column: the default column reads whatever the entry gives for that index.
        ids[""] = message;
        displayNames[""] = "";
    }
}

const Scalar& LogEntrySymbolTable::GetDefaultValue()
{
    return defaultValue;
}

void* LogEntrySymbolTable::Reserved()
{
    return nullptr;
}

int LogEntrySymbolTable::ResolveSymbol(const std::string& name, std::string* displayName)
{
    auto it = ids.find(name);
    if (it == ids.end()) {
        if (!acceptsNewSymbols)
            throw std::runtime_error("Unknown symbol: " + name);
        it = ids.emplace(name, nextId++).first;
        displayNames[name] = name;
    }
    if (displayName)
        *displayName = displayNames[name];
    ++useCounts[name];
    return it->second;
}

const Scalar& LogEntrySymbolTable::GetSymbolValue(int id)
{
    if (entry)
        value.SetFromText(entry->GetColumnText(id));
    return value;
}

const Scalar& LogEntrySymbolTable::GetVariableValue(const std::string& name)
{
    if (auto it = userVariables.find(name); it != userVariables.end()) {
        value.SetFromText(it->second);
    } else if (name.compare(0, 4, "env.") == 0) {
        const char* env = std::getenv(name.c_str() + 4);
        value.SetFromText(env ? env : "");
    } else {
        value.SetFromText("");
    }
    return value;
}

int LogEntrySymbolTable::GetSingleReferencedColumn() const
{
    if (useCounts.size() != 1)
        return -1;
    return ids.at(useCounts.begin()->first);
}

std::shared_ptr<LogEntrySymbolTable> MakeLogEntrySymbolTable(LogSource* source, const UserVariables& userVariables)
{
    return std::make_shared<LogEntrySymbolTable>(source, userVariables);
}

} // namespace bel
