#include "formats/TxtLog.h"

#include "core/MmioFile.h"
#include "core/ReturnedText.h"
#include "formats/CurrentSource.h"
#include "formats/IndexStream.h"
#include "formats/OptionText.h"
#include "formats/TxtLogEntry.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

std::atomic<TxtLog*> TxtLog::current_{nullptr};

namespace {

// Line scans read blocks of this size. A zero byte (unit) is an ordinary one to the scan: text
// files written by other programs hold them, and a line end after one must still end the line.
constexpr std::uint64_t kByteBlock = 128;
constexpr std::uint64_t kUtf16Block = 256;
// The index build reads and scans the file a window at a time.
constexpr std::size_t kIndexWindow = 1 << 20;
// A fresh scan reserves one entry per this many bytes of file.
constexpr std::uint64_t kBytesPerReservedEntry = 166;

// The leading unsigned decimal number of a text as a 32-bit unsigned long of the original
// platform reads it: too large gives the largest value, a minus sign negates.
std::uint32_t ParseLeadingUnsigned32(const char* text)
{
    if (!text)
        return 0;
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    std::uint64_t value = 0;
    bool overflow = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            value = 0xFFFFFFFFull;
        }
    }
    if (overflow)
        return 0xFFFFFFFFu;
    const auto v = static_cast<std::uint32_t>(value);
    return negative ? 0u - v : v;
}

std::uint16_t Unit(const char* p)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

// UTF-16LE units to UTF-8, up to the first zero unit; false on an unpaired surrogate. Every
// text of this program is UTF-8, so each character is kept, not only those up to U+00FF as
// single bytes (which would not even be UTF-8).
bool Utf16LEToUtf8(const char* bytes, std::size_t units, std::string& out)
{
    out.clear();
    out.reserve(units);
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t c = Unit(bytes + 2 * i);
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= units)
                return false;
            const std::uint32_t low = Unit(bytes + 2 * (i + 1));
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, c);
    }
    return true;
}

// Removes the line ends at the end of the text, then replaces each tab by tabSize blanks.
void TrimAndExpand(std::string& text, int tabSize)
{
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    tabSize = std::clamp(tabSize, 0, TxtLog::kMaxTabSize);
    if (tabSize == 0 || text.find('\t') == std::string::npos)
        return;
    std::string expanded;
    expanded.reserve(text.size() + 16);
    for (char c : text) {
        if (c == '\t')
            expanded.append(static_cast<std::size_t>(tabSize), ' ');
        else
            expanded += c;
    }
    text.swap(expanded);
}

// Lines of single-byte and UTF-8 text made from their bytes, as ReadLineBytes makes them.
class TxtRunDecoder : public EntryRunDecoder {
public:
    explicit TxtRunDecoder(int tabSize) : tabSize_(tabSize) {}
    int TabSize() const { return tabSize_; }

    void Fill(unsigned number, const char* data, std::size_t size, LogEntry* entry, int) const override
    {
        auto* line = static_cast<TxtLogEntry*>(entry);
        line->Clear();
        line->SetIndex(number);
        try {
            line->Text().assign(data, size);
            TrimAndExpand(line->Text(), tabSize_);
        } catch (const std::bad_alloc&) {
            line->Clear();
        }
    }

    bool ColumnIsBytes(int column) const override { return column == 0; }
    bool ColumnIsWholeEntry(int column) const override { return column == 0; }

    // Trimming the line end and cutting at a zero byte leave a piece of the bytes; only
    // expanded tabs make text of their own.
    void MarkChanged(const char* bytes, const std::uint32_t* starts, std::size_t count, std::uint8_t* flags,
                     std::uint8_t flag) const override
    {
        if (std::clamp(tabSize_, 0, TxtLog::kMaxTabSize) == 0 || count == 0)
            return;
        const char* const end = bytes + starts[count];
        const char* p = bytes + starts[0];
        while (const auto* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)))) {
            const auto offset = static_cast<std::uint32_t>(tab - bytes);
            const std::size_t line =
                static_cast<std::size_t>(std::upper_bound(starts, starts + count + 1, offset) - starts) - 1;
            flags[line] |= flag;
            p = bytes + starts[line + 1];
        }
    }

private:
    int tabSize_;
};

// The scan of one window of the file for the index build. The line being scanned starts at
// lineStart; the search for its end goes on at pos.
struct ScanState {
    std::uint64_t lineStart;
    std::uint64_t pos;
};

// window holds the file's bytes [start, start + n). The start of every line that ends in it is
// appended to found.
void ScanWindowBytes(ScanState& s, const char* window, std::uint64_t start, std::size_t n, char lineEnd,
                     std::vector<std::uint64_t>& found)
{
    const std::uint64_t end = start + n;
    while (s.pos < end) {
        const char* from = window + (s.pos - start);
        const auto* q = static_cast<const char*>(std::memchr(from, lineEnd, static_cast<std::size_t>(end - s.pos)));
        if (!q) {
            s.pos = end;
            break;
        }
        found.push_back(s.lineStart);
        s.lineStart = start + static_cast<std::uint64_t>(q - window) + 1;
        s.pos = s.lineStart;
    }
}

void ScanWindowUtf16(ScanState& s, const char* window, std::uint64_t start, std::size_t n,
                     std::vector<std::uint64_t>& found)
{
    const std::uint64_t end = start + n;
    while (s.pos + 2 <= end) {
        const std::uint16_t u = Unit(window + (s.pos - start));
        if (u == 0x000A) {
            found.push_back(s.lineStart);
            s.lineStart = s.pos + 2;
            s.pos = s.lineStart;
        } else {
            s.pos += 2;
        }
    }
    // A byte left over at the end of the file forms no unit.
    if (s.pos < end)
        s.pos = end;
}

} // namespace

const char* TxtEncodingText(int encoding)
{
    static const char* const texts[] = {"Unknown", "ASCII", "UTF-16LE", "UTF-16BE", "UTF-8", "UTF-32BE", "UTF-32LE"};
    return encoding >= 0 && encoding <= 6 ? texts[encoding] : "Not found";
}

unsigned TxtEncodingMarkLength(int encoding)
{
    switch (encoding) {
    case TxtEncodingUtf16LE:
    case TxtEncodingUtf16BE:
        return 2;
    case TxtEncodingUtf8:
        return 3;
    case TxtEncodingUtf32BE:
    case TxtEncodingUtf32LE:
        return 4;
    default:
        return 0;
    }
}

TxtLog::TxtLog() : IndexedFileLog(kGrowthThreshold), columnImages_(IDB_COLUMN_IMAGES), typeImages_(IDB_LINE_TYPE_IMAGES)
{
    EnterCurrentSource(current_, this);
}

TxtLog::~TxtLog()
{
    Close();
    LeaveCurrentSource(current_, this);
}

const char* TxtLog::Open(const char* path)
{
    // Freed once the lock is let go.
    OffsetIndex old;
    ScopedLock lock(section_);
    // The file at the path may be another one now: nothing read of the one before stays.
    ForgetIndex(old);
    encoding_ = TxtEncodingUnknown;
    markLength_ = 0;
    ChooseLineFunctions();
    return OpenFile(path);
}

const char* TxtLog::OpenFile(const char* path)
{
    Close();
    path_ = path ? path : "";
    markLength_ = 0;
    if (!RefreshFileInfo())
        return Fail(FileOpenFailureText("Error opening text file: ", path_, errno));
    if (!reader_.Open(path_, cacheLimit_))
        return Fail("Error opening msi log file: " + path_ + "\n" + reader_.GetError());
    if (file_.size < 4) {
        // Too short for a byte order mark: read as single-byte text.
        encoding_ = TxtEncodingAscii;
        ChooseLineFunctions();
        return nullptr;
    }
    unsigned char b[4];
    if (reader_.Read(b, 4) < 4)
        return Fail("Error reading BOM in text file: " + path_);
    if (b[0] < 0x80 && b[1] < 0x80 && b[2] < 0x80 && b[3] < 0x80) {
        encoding_ = TxtEncodingAscii;
        if (!reader_.Seek(0))
            return Fail("Error seeking to beginning of text file: " + path_);
        ChooseLineFunctions();
        return nullptr;
    }
    if (b[0] == 0xFF && b[1] == 0xFE) {
        if (b[2] == 0 && b[3] == 0) {
            encoding_ = TxtEncodingUtf32LE;
            return Fail("UTF-32LE Byte Order Mark found.  Format not supported.");
        }
        encoding_ = TxtEncodingUtf16LE;
    } else if (b[0] == 0x00 && b[1] == 0x00 && b[2] == 0xFE && b[3] == 0xFF) {
        encoding_ = TxtEncodingUtf32BE;
        return Fail("UTF-32BE Byte Order Mark found.  Format not supported.");
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
        encoding_ = TxtEncodingUtf16BE;
        return Fail("UTF-16BE Byte Order Mark found.  Format not supported.");
    } else if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        encoding_ = TxtEncodingUtf8;
    } else if (StartsAsUtf8WithoutMark()) {
        // Text files here are UTF-8 without a mark ("août" in a syslog's first line).
        encoding_ = TxtEncodingUtf8;
        if (!reader_.Seek(0))
            return Fail("Error seeking to beginning of text file: " + path_);
        ChooseLineFunctions();
        return nullptr;
    } else {
        encoding_ = TxtEncodingUnknown;
        const std::uint32_t mark = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", mark);
        return Fail(std::string("Unrecognized text file encoding, BOM=") + hex + ".  Appears to contain binary data.");
    }
    markLength_ = TxtEncodingMarkLength(encoding_);
    ChooseLineFunctions();
    return nullptr;
}

// Whether the file's first bytes, up to a sample of kUtf8Sample cut anywhere, are valid UTF-8.
bool TxtLog::StartsAsUtf8WithoutMark()
{
    constexpr std::size_t kUtf8Sample = 4096;
    unsigned char sample[kUtf8Sample];
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kUtf8Sample, file_.size));
    if (!reader_.Seek(0) || reader_.Read(sample, want) < want)
        return false;
    return IsValidUtf8(sample, want, want < file_.size);
}

const char* TxtLog::Reopen(const char* path)
{
    ScopedLock lock(section_);
    const TxtEncoding encoding = encoding_;
    const unsigned markLength = markLength_;
    const char* result = OpenFile(path);
    // The encoding and the mark decide where lines start: lines found under another (a file
    // that was too short for its mark when it was opened) start in the wrong places, and the
    // next build starts over.
    if (encoding_ != encoding || markLength_ != markLength) {
        OptionsChanged();
        if (!result)
            index_.Clear();
    }
    return result;
}

void TxtLog::ChooseLineFunctions()
{
    if (encoding_ == TxtEncodingUtf16LE) {
        scanLine_ = &TxtLog::ScanLineUtf16;
        readLine_ = &TxtLog::ReadLineUtf16;
    } else {
        scanLine_ = &TxtLog::ScanLineBytes;
        readLine_ = &TxtLog::ReadLineBytes;
    }
}

bool TxtLog::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void TxtLog::Close()
{
    ScopedLock lock(section_);
    if (reader_.IsOpen()) {
        reader_.Close();
        ClearFileState();
    }
}

TxtEncoding TxtLog::GetEncoding()
{
    ScopedLock lock(section_);
    return encoding_;
}

// --- Line scanners: the length of the line that starts at offset, up to the stored file size.

bool TxtLog::ScanLineBytes(std::uint64_t offset, std::uint64_t& length)
{
    const std::uint64_t size = file_.size;
    if (offset >= size || !reader_.Seek(offset))
        return false;
    char block[kByteBlock];
    for (std::uint64_t done = 0;; done += kByteBlock) {
        if (offset + done >= size) {
            length = size - offset;
            return true;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kByteBlock, size - offset - done));
        if (reader_.Read(block, n) < n)
            return false;
        if (const auto* q = static_cast<const char*>(std::memchr(block, lineEnd_, n))) {
            length = done + static_cast<std::uint64_t>(q - block) + 1;
            return true;
        }
    }
}

bool TxtLog::ScanLineUtf16(std::uint64_t offset, std::uint64_t& length)
{
    const std::uint64_t size = file_.size;
    if (offset >= size || !reader_.Seek(offset))
        return false;
    char block[kUtf16Block];
    for (std::uint64_t done = 0;; done += kUtf16Block) {
        if (offset + done >= size) {
            length = size - offset;
            return true;
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kUtf16Block, size - offset - done));
        if (reader_.Read(block, n) < n)
            return false;
        for (std::size_t i = 0; i + 2 <= n; i += 2) {
            const std::uint16_t u = Unit(block + i);
            if (u == 0x000A) {
                length = done + i + 2;
                return true;
            }
        }
    }
}

// --- Line readers: the text of a line whose bytes are known.

bool TxtLog::ReadLineBytes(std::uint64_t offset, std::uint64_t length, std::string& text)
{
    if (length > text.max_size() || !reader_.Seek(offset))
        return false;
    text.resize(static_cast<std::size_t>(length));
    if (reader_.Read(text.data(), text.size()) < text.size())
        return false;
    TrimAndExpand(text, tabSize_);
    return true;
}

bool TxtLog::ReadLineUtf16(std::uint64_t offset, std::uint64_t length, std::string& text)
{
    if (length > text.max_size() || !reader_.Seek(offset))
        return false;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    if (reader_.Read(bytes.data(), bytes.size()) < bytes.size())
        return false;
    if (!Utf16LEToUtf8(bytes.data(), bytes.size() / 2, text)) {
        // Marker texts are shown as they are.
        text = "[Cannot convert UNICODE 16LE character]";
        return true;
    }
    TrimAndExpand(text, tabSize_);
    return true;
}

LogEntry* TxtLog::CreateEntry()
{
    return new (std::nothrow) TxtLogEntry;
}

void TxtLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<TxtLogEntry*>(entry);
}

bool TxtLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    if (!entry)
        return false;
    auto* line = static_cast<TxtLogEntry*>(entry);
    ScopedLock lock(section_);
    line->Clear();
    if (index_.Empty() || index >= index_.Size())
        return false;
    const std::uint64_t offset = index_[index];
    std::uint64_t length = 0;
    if (index + 1 < index_.Size()) {
        const std::uint64_t next = index_[index + 1];
        if (next < offset)
            return false;
        length = next - offset;
    } else if (!(this->*scanLine_)(offset, length)) {
        return false;
    }
    line->SetIndex(index);
    try {
        return (this->*readLine_)(offset, length, line->Text());
    } catch (const std::bad_alloc&) {
        // A line too long to hold in memory cannot be read.
        line->Clear();
        return false;
    }
}

void TxtLog::ReadEntries(unsigned first, unsigned count, LogEntry* const* entries, int column)
{
    // Runs up to this size are read at once; longer lines are read one by one.
    constexpr std::uint64_t kMaxRunBytes = 64u << 20;
    ScopedLock lock(section_);
    bool whole = count > 0 && readLine_ == &TxtLog::ReadLineBytes && first < index_.Size() &&
                 count <= index_.Size() - first && std::uint64_t(first) + count < index_.Size();
    std::uint64_t begin = 0, end = 0;
    if (whole) {
        begin = index_[first];
        end = index_[first + count];
        whole = end >= begin && end - begin <= kMaxRunBytes;
        for (unsigned i = 0; whole && i < count; ++i)
            whole = entries[i] && index_[first + i + 1] >= index_[first + i];
    }
    if (whole) {
        runBuffer_.resize(static_cast<std::size_t>(end - begin));
        whole = reader_.Seek(begin) && reader_.Read(runBuffer_.data(), runBuffer_.size()) == runBuffer_.size();
    }
    if (!whole) {
        // The last lines, a shrunk file or a run too long: exactly as one by one.
        for (unsigned i = 0; i < count; ++i)
            ReadEntry(first + i, entries[i], column);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        auto* line = static_cast<TxtLogEntry*>(entries[i]);
        const std::uint64_t offset = index_[first + i];
        const std::uint64_t next = index_[first + i + 1];
        line->Clear();
        line->SetIndex(first + i);
        line->Text().assign(runBuffer_.data() + (offset - begin), static_cast<std::size_t>(next - offset));
        TrimAndExpand(line->Text(), tabSize_);
    }
}

bool TxtLog::ReadRun(unsigned first, unsigned count, EntryRun& run)
{
    // Runs up to this size are read at once; longer lines are read as entries.
    constexpr std::uint64_t kMaxRunBytes = 64u << 20;
    ScopedLock lock(section_);
    // The last line's end is not indexed: it is measured when read, as an entry.
    if (count == 0 || readLine_ != &TxtLog::ReadLineBytes || first >= index_.Size() || count >= index_.Size() - first)
        return false;
    const std::uint64_t begin = index_[first];
    const std::uint64_t end = index_[first + count];
    if (end < begin || end - begin > kMaxRunBytes)
        return false;
    run.starts.resize(std::size_t(count) + 1);
    std::uint64_t previous = begin;
    for (unsigned i = 0; i <= count; ++i) {
        const std::uint64_t offset = index_[first + i];
        if (offset < previous)
            return false;
        run.starts[i] = static_cast<std::uint32_t>(offset - begin);
        previous = offset;
    }
    try {
        run.bytes.resize(static_cast<std::size_t>(end - begin));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!reader_.Seek(begin) || reader_.Read(run.bytes.data(), run.bytes.size()) != run.bytes.size())
        return false;
    run.first = first;
    const auto* decoder = static_cast<const TxtRunDecoder*>(runDecoder_.get());
    if (!decoder || decoder->TabSize() != tabSize_)
        runDecoder_ = std::make_shared<TxtRunDecoder>(tabSize_);
    run.decoder = runDecoder_;
    return true;
}

// --- Index build.

bool TxtLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The file that stands at the path, looked at (not opened) without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    ScopedLock lock(section_);
    // A log that has not changed since a build read it to its end has nothing to read: its
    // last line is measured again without the lock, which is held only to compare.
    if (incremental && looked) {
        EndScan scan;
        const auto look = [&](IndexBuildLook& seen) {
            if (path_ != buildPath_)
                return false;
            scan = {markLength_, lineEnd_, encoding_ == TxtEncodingUtf16LE};
            seen = {file_.size, FileTimeToU64(file_.lastWrite), now.device, now.inode, index_.Size(),
                    index_.Empty() ? 0 : index_.Back()};
            return true;
        };
        if (built_.Unchanged(lock, now, buildReader_, look, [&](const IndexBuildLook& seen) {
                return EndAsIndexed(seen, scan);
            }))
            return true;
    }
    std::size_t startCount;
    std::uint64_t offset = markLength_;
    bool cont = incremental;
    if (incremental) {
        startCount = index_.Size();
        ContinueIndex();
    } else {
        StartIndex();
        // A stored index is used only when it begins where the lines begin: one stored by a
        // source that skips a title row, for instance, does not fit.
        const std::uint64_t first = markLength_;
        if (loadSaveIndex_ && LoadIndexStream() && (index_.Empty() || index_[0] == first)) {
            startCount = index_.Size();
            cont = true;
        } else {
            index_.Clear();
            index_.Reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(file_.size / kBytesPerReservedEntry, OffsetIndex::kMaxEntries)));
            startCount = 0;
            offset = first;
            if (!reader_.Seek(offset))
                return false;
        }
    }
    // Going on, the scan starts at the last indexed line, which may have grown since; the
    // source's reader is opened again, so that it reads what the build indexes.
    const bool last = cont && !index_.Empty();
    if (last) {
        offset = index_.Back();
        if (offset >= file_.size)
            return false;
    }
    const bool ok = IndexLines(lock, offset, last, cont, progress, context);
    const bool save = loadSaveIndex_ && index_.Size() > startCount && index_.Size() - startCount > kIndexSaveThreshold;
    lock.Unlock();
    // The file the source's reader left is closed without the lock; the build's own stays
    // open for the next build to measure the last line with.
    spareReader_.Close();
    if (save)
        SaveIndexStream();
    return ok;
}

// Scans the file from offset to the stored file size a window at a time and appends the start
// of every line found (but the line at offset when it is indexed already). Each window is read
// and scanned with a reader and a window of the build's own, kept between builds and made,
// opened and read without the lock, which is taken only to append the window's lines: a lock
// held through the whole scan would let no other thread read a line until the build ends (a
// waiter does not get a lock that is given up and at once taken again). With reopen the
// source's reader is put on a file opened afresh, under the lock once opened without it. The
// progress function is called, without the lock, whenever the whole percentage changes; it
// stops the scan by answering 0. Answers false when the last indexed line cannot be read.
bool TxtLog::IndexLines(ScopedLock& lock, std::uint64_t offset, bool lastIndexed, bool reopen,
                        IndexProgressFn progress, void* context)
{
    // The options and the file as they are when the build begins.
    if (buildPath_ != path_)
        buildPath_ = path_;
    const char lineEnd = lineEnd_;
    const bool utf16 = encoding_ == TxtEncodingUtf16LE;
    const std::uint64_t sealBegin = seal_.Begin();
    const std::uint64_t size = file_.size;
    const std::uint64_t lastWrite = FileTimeToU64(file_.lastWrite);
    // The index as this build last left it: anything else means another hand changed it.
    std::size_t expected = index_.Size();
    lock.Unlock();

    if (!buildWindow_ || !buildWindow_->Ok())
        buildWindow_ = std::make_unique<IndexReadWindow>(kIndexWindow);
    IndexReadWindow& window = *buildWindow_;
    window.Restart();
    const bool opened = window.Ok() && buildReader_.Open(buildPath_) && (!reopen || spareReader_.Open(buildPath_));
    // The file the build reads, for the mark it leaves.
    FileIdentity read;
    const bool identified = opened && buildReader_.GetIdentity(read);
    lock.Lock();
    if (!opened)
        return !reopen;
    if (reopen)
        reader_.Reopen(spareReader_);

    ScanState state{offset, offset};
    int lastPercent = -1;
    std::vector<std::uint64_t>& found = buildFound_;
    for (bool first = true;; first = false) {
        lock.Unlock();
        found.clear();
        bool more = true;
        bool complete = false;
        if (state.pos >= size) {
            // The last line runs to the end of the file.
            if (state.lineStart < size)
                found.push_back(state.lineStart);
            state.lineStart = std::max(state.lineStart, size);
            more = false;
            complete = true;
        } else {
            std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kIndexWindow, size - state.pos));
            const std::size_t got = window.Read(buildReader_, state.pos, n, sealBegin);
            if (first && lastIndexed && got == 0) {
                lock.Lock();
                return false;
            }
            // A short read means the file lost data meanwhile: index what was read, then stop.
            more = got == n;
            n = got;
            if (utf16)
                ScanWindowUtf16(state, window.Data(), state.pos, n, found);
            else
                ScanWindowBytes(state, window.Data(), state.pos, n, lineEnd, found);
        }
        // The line at offset is in the index already.
        const std::size_t skip = lastIndexed && !found.empty() && found.front() == offset ? 1 : 0;
        if (skip)
            lastIndexed = false;
        lock.Lock();
        if (index_.Size() != expected)
            return true;
        // The bytes before the line that starts last, as this window read them.
        window.Note(seal_, state.lineStart);
        if (!index_.Append(found.data() + skip, found.size() - skip))
            return true; // the index is full
        expected = index_.Size();
        // What the index rests on, as this window read it.
        if (!index_.Empty())
            window.NoteLast(seal_, index_.Back());
        if (complete && identified)
            built_.Take({size, lastWrite, read.device, read.inode, index_.Size(), index_.Empty() ? 0 : index_.Back()});
        const int percent = IndexPercent(state.lineStart, size);
        if (percent != lastPercent && progress) {
            lastPercent = percent;
            const auto count = static_cast<unsigned>(index_.Size());
            lock.Unlock();
            const int answer = progress(percent, count, context);
            lock.Lock();
            if (answer == 0)
                return true;
        }
        if (!more)
            return true;
    }
}

// Whether the lines from the last indexed one (from the first when none is) to the end of the
// file are just those the index holds, as IndexLines would find them: read with the build's
// own window and reader, without the lock.
bool TxtLog::EndAsIndexed(const IndexBuildLook& seen, const EndScan& scan)
{
    if (!buildWindow_ || !buildWindow_->Ok())
        return false;
    IndexReadWindow& window = *buildWindow_;
    window.Restart();
    std::vector<std::uint64_t>& found = buildFound_;
    const std::uint64_t size = seen.size;
    const std::uint64_t from = seen.ScanFrom(scan.first);
    ScanState state{from, from};
    std::uint64_t lines = 0;
    while (state.pos < size) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kIndexWindow, size - state.pos));
        // Fewer bytes than the size promises: the file is not as it was.
        if (window.Read(buildReader_, state.pos, n, state.pos) != n)
            return false;
        found.clear();
        if (scan.utf16)
            ScanWindowUtf16(state, window.Data(), state.pos, n, found);
        else
            ScanWindowBytes(state, window.Data(), state.pos, n, scan.lineEnd, found);
        lines += found.size();
        if (lines > seen.EntriesFromThere())
            return false;
    }
    // The last line runs to the end of the file.
    if (state.lineStart < size)
        ++lines;
    return lines == seen.EntriesFromThere();
}

// --- Properties and options.

std::string TxtLog::IndexOptions()
{
    // UTF-16 lines end at U+000A whatever the choice.
    std::string text = std::string("encoding ") + TxtEncodingText(encoding_) + ", mark " + std::to_string(markLength_);
    if (encoding_ != TxtEncodingUtf16LE)
        text += ", line end " + std::to_string(static_cast<unsigned char>(lineEnd_));
    return text;
}

const char* TxtLog::GetPropertyName(int i)
{
    if (i == 6)
        return "Text Encoding";
    return FilePropertyName(i);
}

const char* TxtLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    if (i == 6)
        return TxtEncodingText(encoding_);
    return ReturnText(FilePropertyValue(i, file_, index_.Size(), index_.Capacity(), 0));
}

const char* TxtLog::GetOptionName(int i)
{
    static const char* const names[] = {"Load / Save Full Index", "Tab Size", "Line Endings", "File cache limit (MB):"};
    return i >= 0 && i < 4 ? names[i] : "Invalid Option";
}

const char* TxtLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return loadSaveIndex_ ? "Yes" : "No";
    case 1:
        return ReturnText(std::to_string(tabSize_));
    case 2:
        return GetOptionChoice(2, lineEndingChoice_);
    case 3:
        return ReturnText(std::to_string(cacheLimit_ / 1048576));
    default:
        return "Invalid Option";
    }
}

void TxtLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    OptionsChanged();
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case 1:
        tabSize_ = ParseLeadingInt(text);
        break;
    case 2:
        SetLineEnding(text, lineEndingChoice_, lineEnd_);
        break;
    case 3:
        cacheLimit_ = static_cast<std::uint64_t>(ParseLeadingUnsigned32(text)) * 1048576;
        break;
    default:
        break;
    }
}

int TxtLog::GetOptionChoiceCount(int i)
{
    switch (i) {
    case 0:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

const char* TxtLog::GetOptionChoice(int i, int k)
{
    switch (i) {
    case 0:
        return k == 0 ? "Yes" : "No";
    case 2:
        return LineEndingChoiceText(k);
    default:
        return "";
    }
}
