// Fuzzes the saved index stream of the regular-expression-profile source. The first byte
// chooses the set of entry types, the next two how many of the last bytes are the stream; the
// rest is the log. The stream is put beside the log under the record of this set's writer,
// sealed for the bytes its records rest on, and loaded: what loads lies in file order inside the
// log and reads the same in any order, and, written again, loads the same records that read the
// same. An incremental build then goes on from the loaded records and makes records of known
// types after them.

#include "FuzzSupport.h"
#include "RegExChecks.h"
#include "formats/IndexWriterRecord.h"
#include "platform/StreamStore.h"
#include "textlogs/RegExLog.h"
#include "textlogs/TextLogProfile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string path;
int profileSet = -1;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    path = fuzzregex::PrepareFolder("regexstream");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    if (const int set = data[0] % 8; set != profileSet) {
        fuzzregex::WriteProfiles(set);
        profileSet = set;
    }
    const std::size_t streamLength = std::min<std::size_t>(size - 3, data[1] | data[2] << 8);
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3 - streamLength);
    fuzzcheck::WriteFile(path, bytes);
    platform::DeleteStream(path, regexlog::RegExLog::kStreamName);
    auto make = [&](regexlog::RegExLog& log) {
        log.SetOptionValue(0, "Yes");
        log.SetOptionValue(2, "1");
        return !log.Open(path.c_str());
    };

    // The input's stream, under the record of this set's writer.
    {
        platform::StreamWriter stream;
        if (!stream.Create(path, regexlog::RegExLog::kStreamName) ||
            !stream.Write(data + size - streamLength, streamLength) || !stream.Commit())
            return 0;
    }
    // Sealed for the bytes before the last record's start (the layout: magic, count, then
    // records of 8 bytes that begin with their offset), so that the records are taken.
    std::uint32_t lastOffset = 0;
    if (streamLength >= 16)
        std::memcpy(&lastOffset, data + size - 8, 4);
    regexlog::RegExLog loaded;
    fuzzcheck::Require(make(loaded), "the log opens again");
    fuzzcheck::Require(SaveIndexWriterRecord(path, loaded.IndexWriter(), 0, lastOffset, TakeIndexHead(path, 0)) ||
                           lastOffset > bytes.size(),
                       "the writer record is written");
    if (!loaded.LoadIndex())
        return 0;
    const fuzzoracle::Entries entries = fuzzoracle::CheckReadOrders(loaded);
    const std::vector<fuzzregex::Record> records = fuzzregex::Records(loaded, entries, bytes.size(), false);

    if (loaded.SaveIndex()) {
        regexlog::RegExLog again;
        fuzzcheck::Require(make(again) && again.LoadIndex(), "a written stream loads");
        const fuzzoracle::Entries read = fuzzoracle::ReadEntries(again, false);
        fuzzcheck::Require(fuzzregex::Records(again, read, bytes.size(), false) == records,
                           "a written stream loads the records");
        fuzzoracle::RequireSame(read, entries, "a written stream reads back");
    }

    loaded.BuildIndex(true, nullptr, nullptr);
    if (loaded.GetEntryCount() <= fuzzoracle::kMaxEntries) {
        const std::vector<fuzzregex::Record> grown =
            fuzzregex::Records(loaded, fuzzoracle::ReadEntries(loaded, false), bytes.size(), false);
        fuzzcheck::Require(grown.size() >= records.size() && std::equal(records.begin(), records.end(), grown.begin()),
                           "an incremental build keeps the loaded records");
        for (std::size_t i = records.size(); i < grown.size(); ++i)
            fuzzcheck::Require(grown[i].length > 0 && grown[i].type < static_cast<unsigned>(loaded.GetEntryTypeCount()),
                               "a build makes records of a known type");
    }
    return 0;
}
