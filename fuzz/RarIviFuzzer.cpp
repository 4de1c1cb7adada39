// Fuzzes RarIvi files. The first byte picks the file: 0 to 2 put a header of version 8, 9 or
// 10 in front of the rest, 3 takes the rest as the whole file; with bit 2 set, the last bytes
// (as many as the next two bytes say) are the saved index stream instead; bits 3 and 4 set
// options. The fourth byte says where the file is cut for the growth check.
//
// The file is opened, indexed, and every entry read in every column, front to back, again, and
// back to front, which must agree. When the top three bits of the first byte are not all clear,
// a second source reads the file through windows of a few bytes, so that nearly every line
// crosses a window's end, and must show the same. A source that indexed the file cut short and
// then, grown to the whole, incrementally must show what a fresh full build shows; and the index
// stream the source writes must load into a source that shows the same again, but not once a
// byte it rests on has changed. The input's stream is sealed for the bytes before its last
// offset, so that its offsets are taken.

#include "EntryOracles.h"
#include "FuzzSupport.h"
#include "formats/IndexWriterRecord.h"
#include "helpers/RarIviWriter.h"
#include "platform/Registry.h"
#include "platform/StreamStore.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string path;

int Progress(int, unsigned, void*)
{
    return 1;
}

void SetOptions(RarIvi& source, std::uint8_t options, bool stream)
{
    source.SetOptionValue(1, stream ? "Yes" : "No");
    source.SetOptionValue(2, options & 8 ? "Yes" : "No");
    source.SetOptionValue(3, options & 16 ? "No" : "Yes");
}

// Everything a source shows of its file, as text, for the windowed comparison.
std::string Everything(RarIvi& source)
{
    std::string shown;
    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    const unsigned count = std::min(source.GetEntryCount(), 300u);
    for (unsigned i = 0; i <= count; ++i) {
        source.ReadEntry(i, entry.get(), -1);
        shown += std::to_string(source.GetLineOffset(i)) + ":";
        for (int c = -1; c <= 15; ++c) {
            shown += entry->GetColumnText(c);
            shown += entry->GetColumnRawText(c);
            shown += std::to_string(entry->GetColumnColor(c)) + "|";
        }
        shown += std::to_string(entry->GetTime()) + "\n";
    }
    for (int p = 0; p < source.GetPropertyCount(); ++p)
        shown += std::string(source.GetPropertyValue(p)) + "\n";
    for (int t = 0; t < source.GetEntryTypeCount(); ++t)
        shown += std::to_string(source.CountEntriesOfType(t)) + " ";
    return shown;
}

// What the index defines, before any entry is read (reads add names and formats of their own).
std::string Defined(RarIvi& source)
{
    std::string defined = std::to_string(source.GetEntryCount()) + " entries, topics " + source.GetPropertyValue(15) +
                          ", thread names " + source.GetPropertyValue(16) + ", types";
    for (const int count : fuzzoracle::TypeCounts(source))
        defined += " " + std::to_string(count);
    return defined;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = fuzzcheck::ScratchFolder("rarivi");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    path = folder + "/sample.RarIvi";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t options = data[0];
    const int pick = options & 3;
    std::size_t streamLength = 0;
    if (options & 4)
        streamLength = std::min<std::size_t>(size - 4, data[1] | data[2] << 8);
    const std::string body(reinterpret_cast<const char*>(data + 4), size - 4 - streamLength);
    const std::string file = pick == 3 ? body : testrarivi::FileHeader(static_cast<std::uint16_t>(8 + pick)) + body;
    fuzzcheck::WriteFile(path, file);
    platform::DeleteStream(path, RarIvi::kIndexStreamName);
    DeleteIndexWriterRecord(path);
    if (streamLength) {
        platform::StreamWriter stream;
        const std::uint8_t* bytes = data + size - streamLength;
        if (!stream.Create(path, RarIvi::kIndexStreamName) || !stream.Write(bytes, streamLength) || !stream.Commit())
            return 0;
        // Sealed for the bytes before its last offset (the layout: 132 bytes of header, the
        // count at 4, then the offsets), so that the offsets are taken.
        std::uint32_t count = 0;
        std::uint32_t last = 0;
        if (streamLength >= 8)
            std::memcpy(&count, bytes + 4, 4);
        if (count > 0 && streamLength >= 132 && (streamLength - 132) / 4 >= count)
            std::memcpy(&last, bytes + 132 + 4 * (count - 1), 4);
        SaveIndexWriterRecord(path, {RarIvi::kTypeName, {}}, rarivi::kFileHeaderSize, last,
                              TakeIndexHead(path, rarivi::kFileHeaderSize));
    }

    // The usual source: a full build (which may load the stream), then an incremental one over
    // the same bytes, which must change nothing.
    // The sources are made once (making one draws its images); a full build starts each afresh.
    static RarIvi usual, windowed, fresh, loaded, grown;
    SetOptions(usual, options, true);
    if (usual.Open(path.c_str()))
        return 0;
    usual.BuildIndex(false, Progress, nullptr);
    const std::string built = Defined(usual);
    usual.BuildIndex(true, Progress, nullptr);
    fuzzcheck::Require(Defined(usual) == built, "an incremental build over the same bytes changes nothing");
    const fuzzoracle::Entries entries = fuzzoracle::CheckReadOrders(usual);

    if (const int small = options >> 5; small != 0) {
        windowed.SetWindowSizes(static_cast<std::size_t>(small) * 3, static_cast<std::size_t>(small) * 6 + 1);
        SetOptions(windowed, options, true);
        fuzzcheck::Require(!windowed.Open(path.c_str()), "the file opens again");
        windowed.BuildIndex(false, Progress, nullptr);
        windowed.BuildIndex(true, Progress, nullptr);
        fuzzcheck::Require(Everything(windowed) == Everything(usual), "small windows show what large ones show");
    }
    if (streamLength)
        return 0;

    // A fresh full build of the bytes, without the stream.
    SetOptions(fresh, options, false);
    fuzzcheck::Require(!fresh.Open(path.c_str()), "the file opens again");
    fresh.BuildIndex(false, Progress, nullptr);
    const std::string defined = Defined(fresh);
    const fuzzoracle::Entries full = fuzzoracle::ReadEntries(fresh, false);
    fuzzcheck::Require(defined == built, "a fresh build indexes what the first did");
    fuzzoracle::RequireSame(entries, full, "a fresh build shows what the first did");

    // The stream the source writes loads into a source that shows the same.
    if (usual.SaveIndex()) {
        SetOptions(loaded, options, true);
        fuzzcheck::Require(!loaded.Open(path.c_str()), "the file opens again");
        loaded.BuildIndex(false, Progress, nullptr);
        fuzzcheck::Require(Defined(loaded) == defined, "a written index stream loads the same index");
        fuzzoracle::RequireSame(fuzzoracle::ReadEntries(loaded, false), full, "a written index stream reads back");

        // One byte changed among the first the index rests on, the file no shorter: the stream
        // is not used, and the source shows what a fresh build of the changed bytes shows.
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (usual.GetIndexedBytes(first, last) && last > first) {
            std::string changed = file;
            changed[first + data[3] % std::min<std::uint64_t>(last - first, kLogFileDigestBytes)] ^= 0x20;
            fuzzcheck::WriteFile(path, changed);
            fuzzcheck::Require(!fresh.Open(path.c_str()), "the changed file opens");
            fresh.BuildIndex(false, Progress, nullptr);
            fuzzcheck::Require(!loaded.Open(path.c_str()), "the changed file opens with the stream");
            loaded.BuildIndex(false, Progress, nullptr);
            fuzzcheck::Require(Defined(loaded) == Defined(fresh), "a stream of other bytes is not used");
            fuzzoracle::RequireSame(fuzzoracle::ReadEntries(loaded, false), fuzzoracle::ReadEntries(fresh, false),
                                    "a stream of other bytes is not used");
            fuzzcheck::WriteFile(path, file);
        }
        platform::DeleteStream(path, RarIvi::kIndexStreamName);
    }

    // Growth: the file cut short (never inside its header), indexed, then grown to the whole
    // and indexed incrementally.
    const std::size_t cut = std::max<std::size_t>(rarivi::kFileHeaderSize, data[3] * file.size() / 255);
    if (cut >= file.size())
        return 0;
    fuzzcheck::WriteFile(path, file.substr(0, cut));
    SetOptions(grown, options, false);
    if (grown.Open(path.c_str()))
        return 0;
    grown.BuildIndex(false, Progress, nullptr);
    fuzzcheck::WriteFile(path, file);
    fuzzcheck::Require(grown.CheckFileChange() ==
                           fuzzoracle::GrowthAnswer(cut, file.size(), RarIvi::kGrowthThreshold, -1),
                       "the change check sees the growth");
    fuzzcheck::Require(!grown.Reopen(path.c_str()), "the grown file opens again");
    grown.BuildIndex(true, Progress, nullptr);
    if (Defined(grown) != defined) {
        std::fprintf(stderr, "grown: %s\nfresh: %s\n", Defined(grown).c_str(), defined.c_str());
        fuzzcheck::Require(false, "growth indexes what a fresh build indexes");
    }
    fuzzoracle::RequireSame(fuzzoracle::ReadEntries(grown, false), full, "growth shows what a fresh build shows");
    return 0;
}
