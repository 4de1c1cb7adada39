#pragma once
// Event log files of the newer layout (".evtx"): a 4 KiB file header ("ElfFile") and 64 KiB
// chunks ("ElfChnk"), each with a CRC32 over its header and one over its records; a record is
// binary XML (EvtxEvent.h) that refers to names and templates of its own chunk.
//
// Open reads the file header and the chunk headers only and keeps a table of the chunks whose
// header checksum holds (their first and last record numbers); the header's chunk count is
// used only when the file was closed cleanly and its checksum holds, else every chunk in the
// file is looked at. A record is read through its chunk, which is read whole, checked against
// its records' checksum (a chunk that fails reads no record) and kept until another is needed:
// memory does not grow with the file.

#include "core/MmioFile.h"
#include "formats/EvtxEvent.h"

#include <cstdint>
#include <string>
#include <vector>

class EvtxFile {
public:
    static constexpr std::size_t kFileHeaderSize = 4096;
    static constexpr std::size_t kChunkSize = 65536;
    static constexpr std::size_t kChunkHeaderSize = 512;

    // True when the bytes begin with the file header's signature.
    static bool HasSignature(const std::uint8_t* bytes, std::size_t size);

    // False with errno set when the file cannot be read, or with EINVAL when it is not of this
    // layout.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return reader_.IsOpen(); }

    // The smallest record number of the chunks found and the count up to the largest (0 and 0
    // without records).
    std::uint64_t GetOldestRecord() const { return oldest_; }
    std::uint64_t GetRecordCount() const { return count_; }
    std::size_t GetChunkCount() const { return chunks_.size(); }
    bool WasDirty() const { return dirty_; }

    // The record with that number; false when no sound chunk holds it or it does not decode.
    bool ReadRecord(std::uint64_t number, EvtxEvent& event);

private:
    struct Chunk {
        std::uint64_t fileOffset;
        std::uint64_t first;
        std::uint64_t last;
    };

    bool LoadChunk(std::size_t index);

    MmioFile reader_;
    std::vector<Chunk> chunks_; // by first record number
    std::uint64_t oldest_ = 0;
    std::uint64_t count_ = 0;
    bool dirty_ = false;

    // The chunk last read: its bytes, whether its records' checksum held, and where each of
    // its records starts.
    std::vector<std::uint8_t> chunk_;
    std::size_t loaded_ = SIZE_MAX;
    bool loadedSound_ = false;
    struct RecordAt {
        std::uint64_t number;
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::vector<RecordAt> records_;
};
