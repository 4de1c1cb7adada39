#pragma once
// Finds where the entries of a field profile end: the chain's skip pass over the text from
// each entry's start. The text is read into one buffer a large read at a time; an entry that
// does not fit gets twice the text, up to kMaxEntryBytes, so a line that does not match costs a
// few passes instead of one per 256 bytes to the end of the file.

#include "core/LogFileDigest.h"
#include "core/MmioFile.h"
#include "textlogs/FieldParsers.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EntryScanner {
public:
    // The longest entry; a text that does not fit the profile within it stops the scan.
    static constexpr std::size_t kMaxEntryBytes = 1 << 20;
    // Each entry is first measured over this much text, then over twice as much while it does
    // not fit.
    static constexpr std::size_t kFirstMeasure = 4096;

    enum Result {
        // An entry: its offset and length are set.
        Found,
        // The end of the file, or a last entry that the file does not finish yet.
        End,
        // Text that does not fit the profile (within kMaxEntryBytes or before the end of a
        // file that goes on after it).
        Unfit,
        // The file cannot be read.
        ReadError,
    };

    // Scans file from offset on, reading firstRead bytes at first and then as much as the
    // buffer holds.
    EntryScanner(const ParserChain& chain, MmioFile& file, std::uint64_t offset, std::size_t firstRead);

    // Scans again from offset, reading the file afresh, with the buffer it has.
    void Restart(std::uint64_t offset);
    // The same, holding the bytes from from on before offset first, as a build reads them for
    // the index's seal (none when they cannot all be read).
    void Restart(std::uint64_t offset, std::uint64_t from);

    // The next entry. A date that does not match its format throws strsystime_error.
    Result Next(std::uint64_t& offset, std::uint64_t& length);
    // Appends the offsets of the next entries to found until it holds max: Found then, else
    // what Next answered after the last one. What it appended stays when it throws.
    Result Collect(std::vector<std::uint64_t>& found, std::size_t max);

    // Where the next entry begins, and the bytes held from there (the text that did not fit).
    std::uint64_t Position() const { return base_ + begin_; }
    std::string HeldText(std::size_t limit) const;
    // Notes where the next entry begins in the seal, from the bytes held before it as they
    // were read.
    void Note(IndexSeal& seal) const;
    // Takes what the index rests on, its last entry starting at last, from the bytes held
    // (IndexSeal::NoteLast). The bytes before the entry found last stay held for it.
    void NoteLast(IndexSeal& seal, std::uint64_t last) const;

private:
    bool Fill();
    // Forgets the first bytes held.
    void Drop(std::size_t bytes);

    const ParserChain& chain_;
    MmioFile& file_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t begin_ = 0;
    std::size_t held_ = 0;
    // The file offset of buffer_[0].
    std::uint64_t base_;
    // Where the entry found last begins; base_ before any.
    std::uint64_t found_;
    bool eof_ = false;
    bool failed_ = false;
};

// The length of the one entry at offset (measured with 256 bytes first); false when there is
// none or it cannot be read. A date that does not match throws strsystime_error.
bool MeasureEntry(const ParserChain& chain, MmioFile& file, std::uint64_t offset, std::uint64_t& length);
