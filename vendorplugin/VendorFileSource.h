#pragma once
// What the vendor's two sources share: their lock, the log's path, the size and times of its
// file, the offsets of its lines, and the open state, closing, the path, the entry count and
// the indexed bytes as the source interface asks for them. Each reads the file through a
// reader of its own, which it answers for in FileIsOpen and CloseFile.

#include "core/IndexBuildState.h"
#include "core/LogGrowthMark.h"
#include "core/LogSource.h"
#include "core/LogSourceIndexedBytes.h"
#include "formats/IndexWriterRecord.h"
#include "formats/OffsetIndex.h"
#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

class VendorFileSource : public LogSource, public LogSourceIndexedBytes, public LogSourceReadExtent {
public:
    bool IsOpen() override;
    // Closes the file and forgets its size and times; nothing when it is not open.
    void Close() override;
    const char* GetPath() override;
    unsigned GetEntryCount() override;
    // Entries are deleted through their virtual destructor.
    void DeleteEntry(LogEntry* entry) override;
    // From the first line on (see FirstLineOffset) to the start of the last.
    bool GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end) override;
    std::uint64_t GetIndexedBytesBegin() override;
    bool GetIndexedContent(IndexedContent& content) override;
    // The file size taken last: lines are read up to it.
    std::uint64_t GetReadExtent() override;

protected:
    // Under the lock: whether the source's reader has the file open, and closing it.
    virtual bool FileIsOpen() = 0;
    virtual void CloseFile() = 0;
    // Under the lock: where the first line begins, the end of what the index does not cover.
    virtual std::uint64_t FirstLineOffset() = 0;
    // Under the lock, when the source opens a file afresh: forgets the line offsets and what the
    // builds learnt of the file they read, as a source that never read it. The offsets' memory
    // goes to spare (an empty index), which the caller frees once it has let the lock go.
    void ForgetLines(OffsetIndex& spare);

    CriticalSection section_;
    // Set while a build runs (IndexBuildTurn); its own members are used without the lock.
    std::atomic<bool> building_{false};
    // Where the last build that reached the end of the file left off (under the lock).
    IndexBuildMark built_;
    std::string path_;
    std::uint32_t fileSize_ = 0;
    std::uint64_t fullFileSize_ = 0;
    FILETIME lastWriteTime_;
    FILETIME creationTime_;
    // Where each line (each entry) begins; offsets below 4 GiB only, as the scans end before.
    OffsetIndex lineOffsets_;
    // The first bytes of the lines when the index began (or the loaded stream's record), which
    // a save of the index checks again (formats/IndexWriterRecord.h).
    LogFileDigest indexHead_;
    // The notes the index's builds took of the bytes they read (or the loaded stream's record).
    IndexSeal indexSeal_;
};
