#pragma once
// Reads the fields of delimited rows held in memory (comma-separated values by default). A
// field that begins with the qualifier runs to the closing qualifier, a doubled qualifier
// standing for one; inside it delimiters and line ends belong to the value. After the closing
// qualifier, blanks are skipped and the next byte ends the field, whatever it is; the
// delimiter and the line end are never taken as blanks. A zero byte ends the data.

#include "formats/RowScanner.h"

#include <cstddef>
#include <string>
#include <vector>

class CsvTokenizer {
public:
    CsvTokenizer(const char* data, std::size_t size, char qualifier, char delimiter, char lineEnd)
        : pos_(data), end_(data + size), qualifier_(qualifier), delimiter_(delimiter), lineEnd_(lineEnd)
    {
    }

    // Reads one field into field (emptied first); answers the byte that ended it, 0 for the
    // end of the data.
    char ReadField(std::string& field);
    // Fills the count fields of a row: the row ends at its line end or at the end of the data,
    // and the fields it does not reach are empty. Fields beyond count are not read.
    void ReadFields(std::string* fields, std::size_t count);
    // Reads every field of a row into fields; true when the row ended at a line end.
    bool ReadAllFields(std::vector<std::string>& fields);

    const char* Position() const { return pos_; }

private:
    char ReadQuoted(std::string& field);
    char ReadUnquoted(std::string& field);

    const char* pos_;
    const char* end_;
    char qualifier_;
    char delimiter_;
    char lineEnd_;
};

// Where rows end in delimited text with qualifiers, mirroring the tokenizer: a qualifier opens
// a qualified field only as the first byte of a field.
class CsvRowScanner : public RowScanner {
public:
    CsvRowScanner(char qualifier, char delimiter, char lineEnd)
        : qualifier_(qualifier), delimiter_(delimiter), lineEnd_(lineEnd)
    {
    }
    void Start(std::uint64_t offset) override;
    void Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows) override;

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteSeen, AfterClose };

    char qualifier_;
    char delimiter_;
    char lineEnd_;
    State state_ = State::FieldStart;
};
