#pragma once
// Reads the fields of tab-separated rows held in memory. A field ends at a tab, at the line-end
// character, or where the data ends; a zero byte ends the data. Carriage returns are dropped.

#include <cstddef>
#include <string>
#include <vector>

class TsvTokenizer {
public:
    // What ended a field: a tab, the line-end character, or the end of the data (0).
    TsvTokenizer(const char* data, std::size_t size, char lineEnd, bool trailingTab = false)
        : pos_(data), end_(data + size), lineEnd_(lineEnd), trailingTab_(trailingTab)
    {
    }

    // Reads one field into field (emptied first); answers the byte that ended it.
    char ReadField(std::string& field);
    // Fills the count fields of a row: the row ends at its line end or at the end of the data,
    // and the fields it does not reach are empty. Fields beyond count are not read.
    void ReadFields(std::string* fields, std::size_t count);
    // Reads every field of a row into fields; true when the row ended at a line end.
    bool ReadAllFields(std::vector<std::string>& fields);

    const char* Position() const { return pos_; }

private:
    const char* pos_;
    const char* end_;
    char lineEnd_;
    // Off in this program: with it on, a tab directly before the line end (or CR LF) ends
    // the row instead of separating one more field.
    bool trailingTab_;
};
