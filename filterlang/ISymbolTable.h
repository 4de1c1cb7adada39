#pragma once
// What the filter language needs of the data: column names turned into ids while compiling,
// the current entry's column values while evaluating, and user variables while compiling.

#include "filterlang/Scalar.h"

#include <map>
#include <string>

namespace bel {

// The table of named values that every parse is handed; nothing fills it.
using NamedValues = std::map<std::string, Scalar>;

class ISymbolTable {
public:
    virtual ~ISymbolTable() {}
    virtual const Scalar& GetDefaultValue() = 0;
    virtual void* Reserved() = 0;
    // The id of a name; stores the name to show for it through displayName when that is not
    // null. An unknown name raises "Unknown symbol: " and the name.
    virtual int ResolveSymbol(const std::string& name, std::string* displayName) = 0;
    virtual const Scalar& GetSymbolValue(int id) = 0;
    virtual const Scalar& GetVariableValue(const std::string& name) = 0;
};

} // namespace bel
