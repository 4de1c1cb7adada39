#pragma once
// A tab-separated file as a table: one entry per row, one column per field. The first row
// gives the column titles or is data, by option. Rows end at a configurable line-end
// character. The index of row starts is built on the indexing thread and kept in the file's
// index stream.

#include "formats/DelimitedLog.h"

#include <atomic>

class TsvLog : public DelimitedLog, public LogSourceRunRead {
public:
    // Growth of more than this answers 1 in CheckFileChange.
    static constexpr std::uint64_t kGrowthThreshold = 0x400000;

    TsvLog();
    ~TsvLog() override;

    // The one TsvLog that exists, or null; its entries read the message column and the file's
    // time through it.
    static TsvLog* Current() { return current_.load(); }

    const char* GetTypeName() override { return "Tab Separated Values File"; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    // The bytes of a run of rows, made into entries by a decoder that reads their fields as
    // FillEntry does.
    bool ReadRun(unsigned first, unsigned count, EntryRun& run) override;

protected:
    std::unique_ptr<RowScanner> MakeScanner() override;
    bool ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields) override;
    void ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count) override;

private:
    static constexpr Option kOptions[] = {Option::FirstRow, Option::LoadSaveIndex, Option::IndexReserve,
                                          Option::LineEndings};
    static std::atomic<TsvLog*> current_;
};
