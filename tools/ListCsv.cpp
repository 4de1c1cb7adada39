/*
 * Writes rows to a stream field by field, the line writer leaving all quoting to the field writer.
 */
#include "tools/ListCsv.h"

void WriteCsvField(std::ostream& out, const std::string& field)
{
    if (field.find_first_of("\",\r\n") == std::string::npos) {
        out << field;
        return;
    }
    out << '"';
    for (const char c : field) {
        // The extra quote goes first: a"b comes out as "a""b".
        if (c == '"')
            out << '"';
        out << c;
    }
    out << '"';
}

void WriteCsvLine(std::ostream& out, const std::vector<std::string>& fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out << ',';
        WriteCsvField(out, fields[i]);
    }
    out << "\r\n";
}
