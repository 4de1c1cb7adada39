#include "formats/TsvLog.h"

#include "formats/CurrentSource.h"
#include "formats/FieldsLogEntry.h"
#include "formats/TsvLogEntry.h"
#include "formats/TsvTokenizer.h"

#include <cstring>
#include <new>

std::atomic<TsvLog*> TsvLog::current_{nullptr};

namespace {

// Rows made from their bytes, as FillEntry makes them.
class TsvRunDecoder : public EntryRunDecoder {
public:
    TsvRunDecoder(char lineEnd, std::size_t columns) : lineEnd_(lineEnd), columns_(columns) {}

    void Fill(unsigned, const char* data, std::size_t size, LogEntry* entry, int) const override
    {
        auto* row = static_cast<FieldsLogEntry*>(entry);
        row->Clear();
        try {
            TsvTokenizer(data, size, lineEnd_).ReadFields(row->SetFieldCount(columns_), columns_);
        } catch (const std::bad_alloc&) {
            row->Clear();
        }
    }

    bool ColumnIsBytes(int column) const override { return column >= 0 && static_cast<std::size_t>(column) < columns_; }

    // A field is a piece of its row's bytes, but for the carriage returns it drops: one with
    // a byte of the row after it other than the line end may join two pieces.
    void MarkChanged(const char* bytes, const std::uint32_t* starts, std::size_t count, std::uint8_t* flags,
                     std::uint8_t flag) const override
    {
        if (count == 0)
            return;
        const char* const end = bytes + starts[count];
        const char* p = bytes + starts[0];
        std::size_t row = 0;
        while (const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)))) {
            const auto offset = static_cast<std::uint32_t>(cr - bytes);
            while (starts[row + 1] <= offset)
                ++row;
            if (offset + 1 < starts[row + 1] && cr[1] != lineEnd_) {
                flags[row] |= flag;
                p = bytes + starts[row + 1];
            } else {
                p = cr + 1;
            }
        }
    }

private:
    char lineEnd_;
    std::size_t columns_;
};

} // namespace

TsvLog::TsvLog() : DelimitedLog(kGrowthThreshold, "No tab delimited row found in tsv file: ", kOptions)
{
    EnterCurrentSource(current_, this);
}

TsvLog::~TsvLog()
{
    Close();
    LeaveCurrentSource(current_, this);
}

std::unique_ptr<RowScanner> TsvLog::MakeScanner()
{
    return std::make_unique<LineRowScanner>(lineEnd_);
}

bool TsvLog::ReadRun(unsigned first, unsigned count, EntryRun& run)
{
    ScopedLock lock(section_);
    if (!ReadRunBytes(first, count, run))
        return false;
    // The options and columns as they are now, for threads that make entries without the lock.
    run.decoder = std::make_shared<TsvRunDecoder>(lineEnd_, columns_.size());
    return true;
}

bool TsvLog::ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields)
{
    return TsvTokenizer(data, size, lineEnd_).ReadAllFields(fields);
}

void TsvLog::ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count)
{
    TsvTokenizer(data, size, lineEnd_).ReadFields(fields, count);
}

LogEntry* TsvLog::CreateEntry()
{
    return new (std::nothrow) TsvLogEntry;
}

void TsvLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<TsvLogEntry*>(entry);
}
