#pragma once
// Reads the entries of a W3C extended log held in memory. An entry is any number of lines
// beginning with "#" (comments and directives between entries, which belong to the entry after
// them) followed by one data line whose fields are separated by runs of blanks and tabs. A
// field that begins with a double quote runs to the next double quote that is not doubled, and
// the byte after the closing quote ends it (with the run of blanks and tabs after it). A zero
// byte ends the data.

#include "formats/FieldsLogEntry.h"
#include "formats/RowScanner.h"

#include <cstddef>
#include <initializer_list>
#include <string>

class W3CTokenizer {
public:
    // What ended a field.
    enum class End { Separator, LineEnd, Data };

    W3CTokenizer(const char* data, std::size_t size, char lineEnd) : pos_(data), end_(data + size), lineEnd_(lineEnd) {}

    // Skips the "#" lines at the position; false when the data ends inside one of them.
    bool SkipCommentLines();
    // Reads one field into field (emptied first): a quoted field without its quotes, an
    // unquoted one with carriage returns dropped.
    End ReadField(std::string& field);
    // Fills the entry's fields of a row of count columns: its "#" lines are skipped, the data
    // line ends at its line end or at the end of the data, fields it does not reach are empty,
    // and a field that is exactly "-" is empty. With only >= 0 that field alone is kept. False
    // when the data ends inside the "#" lines.
    bool ReadFields(FieldsLogEntry& row, std::size_t count, int only = -1);
    // The same, keeping the listed fields (negative ones stand for none); a list without any
    // field keeps them all.
    bool ReadFields(FieldsLogEntry& row, std::size_t count, std::initializer_list<int> kept);

private:
    const char* pos_;
    const char* end_;
    char lineEnd_;
};

// Where the entries of a W3C extended log end, mirroring the tokenizer. "#" lines with no
// data line after them are no entry (yet).
class W3CRowScanner : public RowScanner {
public:
    explicit W3CRowScanner(char lineEnd) : lineEnd_(lineEnd) {}
    void Start(std::uint64_t offset) override;
    void Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows) override;
    bool HasPartialRow(std::uint64_t end) const override { return dataBegun_ && rowStart_ < end; }

private:
    enum class State { LineStart, Comment, FieldStart, Unquoted, Quoted, QuoteSeen };

    char lineEnd_;
    State state_ = State::LineStart;
    bool dataBegun_ = false;
};
