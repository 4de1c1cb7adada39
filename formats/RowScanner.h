#pragma once
// Finds where the rows of a delimited text file end, fed the file a window at a time.
//
// A row ends at its first line end outside qualifiers, however many fields it holds: a row
// with too few fields never borrows the next line's. The end of the data ends the row in
// progress, which is then a row of its own when it holds data (a last line still being
// written, or one without a line end). Zero bytes are ordinary bytes here; the field readers
// take them as the end of a row's data.

#include <cstddef>
#include <cstdint>
#include <vector>

class MmioFile;

class RowScanner {
public:
    virtual ~RowScanner() = default;

    // Begins a row at offset, forgetting any row in progress.
    virtual void Start(std::uint64_t offset) = 0;
    // Scans the n bytes at data, which hold the file from offset base on and follow directly
    // on the bytes fed before. Appends to rows the start of every row that ends in them.
    virtual void Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows) = 0;
    // Whether the row in progress, cut off by the end of the data at end, is a row.
    virtual bool HasPartialRow(std::uint64_t end) const { return rowStart_ < end; }

    // Where the row in progress begins: just after the last row found.
    std::uint64_t RowStart() const { return rowStart_; }

protected:
    std::uint64_t rowStart_ = 0;
};

// Rows that end at the line-end character c: tab-separated text, which has no qualifiers.
class LineRowScanner : public RowScanner {
public:
    explicit LineRowScanner(char lineEnd) : lineEnd_(lineEnd) {}
    void Start(std::uint64_t offset) override { rowStart_ = offset; }
    void Feed(const char* data, std::size_t n, std::uint64_t base, std::vector<std::uint64_t>& rows) override;

private:
    char lineEnd_;
};

// The length of the row at offset, read through reader from there: up to its line end, or to
// the end of the file when it has none. complete tells which. False when no row starts there
// (the file ends first, or the reader fails).
bool MeasureRow(MmioFile& reader, RowScanner& scanner, std::uint64_t offset, std::uint64_t& length,
                bool* complete = nullptr);
