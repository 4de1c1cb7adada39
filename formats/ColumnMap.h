#pragma once
// Column names to column indexes of one source and back, so that a column stored by name is
// found again in the source that is open now, and a column of the vendor's sources known only
// by its index gets its usual name.

#include <map>
#include <string>

class LogSource;

class ColumnMap {
public:
    // Records every column's name; of two columns with the same name the first counts.
    explicit ColumnMap(LogSource* source);

    // An empty name with an index of 0 or more is first filled in: the vendor's usual name
    // (below 15), the source's column name, or "[UNKNOWN <index>]". A name the source has
    // answers its index here. Otherwise the index answers when it is 0 or more; when it is
    // negative, the message column answers and its name replaces name.
    int Resolve(std::string& name, int index);

private:
    LogSource* source_;
    std::map<std::string, int> columns_;
};
