// Fuzzes the saved index stream of the field-profile source, and the source as a source. The
// first byte chooses a profile and its line ends, the second where the log is cut for the
// growth check, the next two how many of the last bytes are a stream; the rest is the log.
//
// The log is indexed and read front to back, again and back to front, which must agree; an
// incremental build over the same bytes changes nothing. The stream the source writes loads
// into a source that shows the same, and a log whose bytes changed since, where the index rests
// on them, shows what a fresh build of them shows: the stream is not used. The log indexed cut
// short, then grown to the whole and indexed incrementally, shows what a fresh build shows (the
// source waits for the end of an entry). Last, the input's stream, under the record of this
// profile's writer sealed for its offsets, is loaded: what loads reads the same in any order.

#include "EntryOracles.h"
#include "FuzzSupport.h"
#include "core/MessageBox.h"
#include "formats/IndexStream.h"
#include "formats/IndexWriterRecord.h"
#include "platform/StreamStore.h"
#include "textlogs/FieldLog.h"
#include "textlogs/TextLogProfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string path;

struct Field {
    const char* name;
    const char* method;
    const char* parameter;
};

TextLogProfile MakeProfile(const std::vector<Field>& fields, int lineEndings)
{
    TextLogProfile profile;
    profile.logSourceName = "Fuzz Profile";
    profile.extension = "log";
    profile.textLineEndings = lineEndings;
    for (const Field& f : fields) {
        TextLogProfile::FieldData& field = profile.fields.emplace_back();
        field.name = f.name;
        field.parsingMethod = f.method;
        const std::string method = f.method;
        if (method == "Delimited")
            field.parsingDelimiter = f.parameter;
        else if (method == "Fixed Width")
            field.parsingWidth = std::atoi(f.parameter);
        else if (*f.parameter)
            field.parsingFormat = f.parameter;
    }
    return profile;
}

// Pairs, the typical line of a date, a level, a thread and a message, fixed widths, and an
// integer before the rest of the line.
const std::vector<std::vector<Field>> kProfiles = {
    {{"A", "Delimited", ","}, {"B", "Delimited", "\n"}},
    {{"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"},
     {"Level", "Enclosure", ""},
     {"Thread", "Delimited", ","},
     {"Message", "Delimited", "\n"}},
    {{"A", "Fixed Width", "3"}, {"B", "Fixed Width", "2"}},
    {{"N", "Integer", ""}, {"Message", "Delimited", "\n"}},
};

bool HasNumberField(const std::vector<Field>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const Field& f) {
        return std::string(f.method) == "Integer" || std::string(f.method) == "Real";
    });
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = fuzzcheck::ScratchFolder("fieldlog");
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    SetPostedMessageBoxHandler([](const std::string&, unsigned) {});
    path = folder + "/app.log";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::uint8_t options = data[0];
    const TextLogProfile profile = MakeProfile(kProfiles[options % kProfiles.size()], options / 4 % 3);
    const std::size_t streamLength = std::min<std::size_t>(size - 4, data[2] | data[3] << 8);
    const std::string bytes(reinterpret_cast<const char*>(data) + 4, size - 4 - streamLength);
    fuzzcheck::WriteFile(path, bytes);
    platform::DeleteStream(path, kIndexStreamName);
    DeleteIndexWriterRecord(path);
    auto make = [&](FieldLog& log, bool stream) {
        log.SetOptionValue(0, stream ? "Yes" : "No");
        return !log.Open(path.c_str());
    };

    FieldLog log(profile);
    fuzzcheck::Require(make(log, true), "the log opens");
    log.BuildIndex(false, nullptr, nullptr);
    const fuzzoracle::Entries entries = fuzzoracle::CheckReadOrders(log);
    log.BuildIndex(true, nullptr, nullptr);
    fuzzoracle::RequireSame(fuzzoracle::ReadEntries(log, false), entries,
                            "an incremental build over the same bytes changes nothing");

    // The stream written loads into a source that shows the same.
    if (log.SaveIndexStream()) {
        FieldLog loaded(profile);
        fuzzcheck::Require(make(loaded, true), "the log opens again");
        loaded.BuildIndex(false, nullptr, nullptr);
        fuzzcheck::Require(loaded.GetEntryCount() == log.GetEntryCount(), "a written stream loads the entries");
        fuzzoracle::RequireSame(fuzzoracle::ReadEntries(loaded, false), entries, "a written stream reads back");

        // One byte changed among the first the index rests on, the file no shorter.
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        if (log.GetIndexedBytes(first, last) && last > first) {
            std::string changed = bytes;
            changed[first + data[1] % std::min<std::uint64_t>(last - first, kLogFileDigestBytes)] ^= 0x20;
            fuzzcheck::WriteFile(path, changed);
            FieldLog scanned(profile);
            fuzzcheck::Require(make(scanned, false), "the changed log opens");
            scanned.BuildIndex(false, nullptr, nullptr);
            FieldLog reopened(profile);
            fuzzcheck::Require(make(reopened, true), "the changed log opens with the stream");
            reopened.BuildIndex(false, nullptr, nullptr);
            fuzzcheck::Require(reopened.GetEntryCount() == scanned.GetEntryCount(),
                               "a stream of other bytes is not used");
            fuzzoracle::RequireSame(fuzzoracle::ReadEntries(reopened, false), fuzzoracle::ReadEntries(scanned, false),
                                    "a stream of other bytes is not used");
            fuzzcheck::WriteFile(path, bytes);
        }
    }

    // Growth from the log cut short. A number field reads past any white space before its
    // sign and digits, line ends too, and is empty where none follow: cut inside white space,
    // or after white space (and a sign) beyond an entry's line end or at the log's start, the
    // log shows entries of that white space that the grown log may read as the number's lead,
    // so those cases are not compared.
    const std::size_t cut = data[1] * bytes.size() / 255;
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const bool sign = cut > 0 && (bytes[cut - 1] == '+' || bytes[cut - 1] == '-');
    const std::size_t lead = sign ? cut - 1 : cut;
    const bool numberLead = HasNumberField(kProfiles[options % kProfiles.size()]) && lead > 0 && cut < bytes.size() &&
                            space(bytes[lead - 1]) &&
                            ((!sign && space(bytes[cut])) || lead == 1 || space(bytes[lead - 2]));
    if (cut < bytes.size() && !numberLead) {
        fuzzcheck::WriteFile(path, bytes.substr(0, cut));
        FieldLog grown(profile);
        fuzzcheck::Require(make(grown, false), "the cut log opens");
        grown.BuildIndex(false, nullptr, nullptr);
        fuzzcheck::WriteFile(path, bytes);
        fuzzcheck::Require(grown.CheckFileChange() ==
                               fuzzoracle::GrowthAnswer(cut, bytes.size(), FieldLog::kGrowthThreshold, 0),
                           "the change check sees the growth");
        fuzzcheck::Require(!grown.Reopen(path.c_str()), "the grown log opens again");
        grown.BuildIndex(true, nullptr, nullptr);
        fuzzcheck::Require(grown.GetEntryCount() == log.GetEntryCount(), "growth indexes what a fresh build does");
        fuzzoracle::RequireSame(fuzzoracle::ReadEntries(grown, false), entries,
                                "growth shows what a fresh build shows");
    }

    // The input's stream, under this profile's writer record, sealed for the bytes before its
    // last offset so that the offsets are taken.
    if (streamLength == 0)
        return 0;
    fuzzcheck::WriteFile(path, bytes);
    {
        platform::StreamWriter stream;
        if (!stream.Create(path, kIndexStreamName) || !stream.Write(data + size - streamLength, streamLength) ||
            !stream.Commit())
            return 0;
    }
    FieldLog fuzzed(profile);
    DeleteIndexWriterRecord(path);
    if (OffsetIndex offsets; LoadIndexStream(path, offsets, bytes.size()) && !offsets.Empty())
        SaveIndexWriterRecord(path, {fuzzed.GetTypeName(), HashProfile(TextLogProfileText({profile}))}, 0,
                              offsets.Back(), TakeIndexHead(path, 0));
    fuzzcheck::Require(make(fuzzed, true), "the log opens with the stream");
    fuzzed.BuildIndex(false, nullptr, nullptr);
    fuzzoracle::CheckReadOrders(fuzzed);
    return 0;
}
