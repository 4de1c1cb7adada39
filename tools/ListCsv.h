#pragma once
// The CSV of the result lists: UTF-8 without a byte-order mark, CR LF after every line, fields
// separated by a comma; a field holding a double quote, comma, CR or LF is quoted with its
// double quotes doubled.

#include <ostream>
#include <string>
#include <vector>

void WriteCsvField(std::ostream& out, const std::string& field);
// One line: the fields in the order given, then CR LF.
void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields);
