/*
 * Opens a binary trace log, checks its header and answers what a viewer asks about it: properties,
 * options, columns, icons and single lines. Open drops what an earlier log left, reads the header
 * and its property list, then follows the metadata chain, which fills the topics and context
 * fields that the column and name methods use. ReadEntry turns a line number into a file offset
 * through the index and leaves the decoding to GetEntry. Caches, reader position and index are
 * shared, so public methods that use them take section_, and the private helpers here rely on
 * their caller holding it.
 */
#include "vendorplugin/QORVLog.h"

#include "core/Formatting.h"
#include "core/ReturnedText.h"
#include "formats/ByteSizeText.h"
#include "formats/FileState.h"
#include "platform/FileInfo.h"
#include "platform/Time.h"
#include "vendorplugin/Aes256Cipher.h"
#include "vendorplugin/QORVLogEntry.h"
#include "vendorplugin/VendorBitmaps.h"
#include "vendorplugin/VendorOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

using namespace qorv;

namespace {

// Context columns start at 7 but map to contextFields_[i - 6], so column 7 shows field 1. Field 0
// gets no column of its own: ReadContextValues takes its string value as the thread name, which
// belongs to column 1.
constexpr int kFixedColumns = 7;
const char* const kFixedColumnNames[kFixedColumns] = {"Message", "Thread", "Time",     "Topic",
                                                      "File",    "Level",  "Subsystem"};
constexpr int kFixedColumnWidths[kFixedColumns] = {450, 80, 95, 70, 100, 70, 85};
// The position is the option number that GetOptionValue and SetOptionValue switch on, so the order
// here and the cases there must change together.
const char* const kOptionNames[9] = {"Full file paths",    "Use embedded index",     "Use .qorvidx files",
                                     "Sequence numbers",   "Function names",         "Time zone adjustment",
                                     "Source directories", "File cache limit (MB):", "Message Parameter Substitution"};
// The order matches the cases of GetPropertyValue. The properties read from the file's header
// follow from number 15 on.
const char* const kPropertyNames[15] = {"Created",
                                        "Last Modified",
                                        "Version",
                                        "File Size",
                                        "File Cache",
                                        "Header Size",
                                        "Index Size",
                                        "Average Entry Size",
                                        "Cookie",
                                        "Time Zone",
                                        "Topics",
                                        "Function Names Cached",
                                        "File Names Cached",
                                        "Substituted Strings Cached",
                                        "Context Strings Cached"};

const char* YesNo(bool on)
{
    return on ? "Yes" : "No";
}

// The match is exact: "yes", "1" or an empty text all count as off.
bool IsYes(const char* text)
{
    return text && std::strcmp(text, "Yes") == 0;
}

// The bias in whole hours with its sign turned round: a bias of -60 minutes reads "+1".

std::string ByteSize(std::uint64_t bytes)
{
    std::ostringstream os;
    WriteByteSize64(bytes, os);
    return os.str();
}

// The attribute number of a label "Ctx Attrib 1" to "Ctx Attrib 8", else 0.
int AttributeNumber(const std::string& label)
{
    // The prefix has 11 characters, so a size of 12 leaves exactly one digit at position 11: "Ctx
    // Attrib 3" gives 3, while "Ctx Attrib 9" and "Ctx Attrib 12" give 0.
    if (label.size() == 12 && label.starts_with("Ctx Attrib ") && label[11] >= '1' && label[11] <= '8')
        return label[11] - '0';
    return 0;
}

} // namespace

// Two private entries are needed besides the caller's: scratchEntry_ takes metadata lines decoded
// only for what they register, and nestedEntry_ takes an earlier line that the entry being decoded
// refers to.
QORVLog::QORVLog()
    : scratchEntry_(std::make_unique<QORVLogEntry>(this)), nestedEntry_(std::make_unique<QORVLogEntry>(this)),
      columnImages_(DrawVendorColumnImages()), typeImages_(DrawVendorTypeImages())
{
}

// Closing belongs here and not in a base destructor, where virtual calls such as CloseFile would
// no longer reach this class.
QORVLog::~QORVLog()
{
    Close();
}

// The text is taken by value, so a message built from reader_.GetError() is complete before the
// reader is closed here.
const char* QORVLog::OpenFailure(std::string text)
{
    reader_.Close();
    ClearState();
    return ReturnText(std::move(text));
}

// Drops what was collected from the lines and the property list but leaves the header fields and
// security contexts, which ForgetLog resets as well. Column numbers of context fields mean nothing
// after this until metadata is read again.
void QORVLog::ClearState()
{
    topics_.clear();
    startStopOffsets_.clear();
    functionNameCache_.Clear();
    fileNameCache_.Clear();
    messageCache_.Clear();
    substitutionValueCache_.Clear();
    headerProperties_.clear();
    contextFields_.clear();
    std::fill(std::begin(typeCounts_), std::end(typeCounts_), 0u);
    countedLines_ = 0;
    lineOffsets_.Clear();
}

void QORVLog::ForgetLog()
{
    ClearState();
    securityContexts_.clear();
    countedWindowStarts_.clear();
    indexStride_ = 0;
    indexFromVendorFile_ = false;
    std::fill(std::begin(header_), std::end(header_), std::uint8_t{0});
    firstLine_ = 0;
    major_ = 0;
    minor_ = 0;
    metadataHead_ = 0;
    headerBias_ = 0;
    // Must come after headerBias_ is zeroed: the chosen zone's text and the resulting bias are
    // both worked out from it, and the old log's bias would otherwise stay in effect.
    SetTimeZone(TimeZoneChoiceText(timeZoneChoice_).c_str());
    bookmarksLoaded_ = false;
    bookmarks_.clear();
}

bool QORVLog::RefreshFileInfo()
{
    FileInfo info;
    if (!GetFileInfo(path_, info))
        return false;
    UseFileInfo(info);
    return true;
}

void QORVLog::UseFileInfo(const FileInfo& info)
{
    // The full 64-bit size is kept beside the 32-bit one, so CheckFileChange and the bounds check
    // of string references still work with sizes beyond 4 GiB.
    fullFileSize_ = info.size;
    fileSize_ = static_cast<std::uint32_t>(info.size);
    lastWriteTime_ = info.lastWrite;
    creationTime_ = info.created;
}

// Returns nullptr on success, otherwise the text of the failure. The file information comes first,
// then the header, the magic and the version; nothing after the version check is read from a log
// of an unsupported major.
const char* QORVLog::Open(const char* path)
{
    // Freed once the lock is let go.
    OffsetIndex old;
    ScopedLock lock(section_);
    Close();
    ForgetLines(old);
    ForgetLog();
    path_ = path ? path : "";

    if (!RefreshFileInfo()) {
        // errno is copied at once, because building the message allocates and may change it.
        const int error = errno;
        return ReturnText("Error opening log file: " + path_ + ", error=" + std::to_string(error) + ", " +
                          std::strerror(error));
    }
    if (!reader_.Open(path_, fileCacheLimit_))
        return ReturnText("Error opening log file: " + path_ + "\n" + reader_.GetError());
    if (reader_.Read(header_, sizeof header_) < sizeof header_) {
        // The error text is fetched before Close, while the reader still holds the state of the
        // failed read.
        const std::string error = reader_.GetError();
        reader_.Close();
        return ReturnText("Reading file header failed\nerror=" + error);
    }
    if (std::memcmp(header_ + 5, kMagic, kMagicLength) != 0)
        return OpenFailure("Invalid QORV binary log file.  Magic cookie does not match.\n"
                           "This file is either not a real qorvlog file or the file's contents are corrupt.");
    major_ = header_[12];
    minor_ = header_[13];
    const std::string version = std::to_string(major_) + "." + std::to_string(minor_);
    // DecodeLine treats each major other than 2 as 3, so it depends on this range check to let
    // only 2 and 3 through.
    if (major_ > 3)
        return OpenFailure("Log file version " + version + " is greater than maximum supported version 3.x");
    if (major_ < 2)
        return OpenFailure("Log file version " + version + " is less than minimum supported version 2.0");
    firstLine_ = U32(header_ + 1);
    metadataHead_ = U32(header_ + 14);
    // The stored 16 bits are signed: 0xFFC4 becomes -60 and not 65476.
    headerBias_ = static_cast<std::int16_t>(U16(header_ + 18));

    // The header properties; a short read ends the list.
    const unsigned count = U16(header_ + 20);
    std::string key;
    std::string value;
    // Each property is a 16-bit key length, the key, a 16-bit value length and the value, so a
    // string takes at most 65535 bytes. A property cut off in the middle is not added; those read
    // before it stay.
    for (unsigned i = 0; i < count; ++i) {
        std::uint8_t length[2];
        if (reader_.Read(length, 2) < 2)
            break;
        key.resize(U16(length));
        if (reader_.Read(key.data(), key.size()) < key.size() || reader_.Read(length, 2) < 2)
            break;
        value.resize(U16(length));
        if (reader_.Read(value.data(), value.size()) < value.size())
            break;
        auto it = std::find_if(headerProperties_.begin(), headerProperties_.end(),
                               [&key](const auto& p) { return p.first == key; });
        if (it != headerProperties_.end())
            it->second = value;
        else
            headerProperties_.emplace_back(key, value);
    }

    // The names and fields the metadata lines define, the newest first.
    if (metadataHead_ != 0)
        FollowMetadataChain(metadataHead_);
    // Repeated now that headerBias_ holds this log's value, since the bias applied by ForgetLog
    // was computed from zero.
    SetTimeZone(TimeZoneChoiceText(timeZoneChoice_).c_str());

    // The metadata walk may have left the reader anywhere in the file, so it is set back to the
    // first line.
    if (!reader_.Seek(firstLine_))
        return OpenFailure("Seeking past end of file header failed\nerror=" + reader_.GetError());
    return nullptr;
}

const char* QORVLog::Reopen(const char* path)
{
    ScopedLock lock(section_);
    // Only a closed reader is opened again; an open one already reads what was appended.
    if (reader_.IsOpen())
        return nullptr;
    // Uses path_ as the last Open stored it, together with the current cache limit.
    if (!reader_.Open(path_, fileCacheLimit_))
        return ReturnText("Error opening log file: " + path_ + "\n" + reader_.GetError());
    return nullptr;
}

const char* QORVLog::GetDescription()
{
    ScopedLock lock(section_);
    return ReturnText(path_ + " (" + ByteSize(fileSize_) + ")");
}

int QORVLog::GetPropertyCount()
{
    ScopedLock lock(section_);
    return 15 + static_cast<int>(headerProperties_.size());
}

const char* QORVLog::GetPropertyName(int i)
{
    ScopedLock lock(section_);
    if (i >= 0 && i < 15)
        return kPropertyNames[i];
    // Number 15 is the first header property; the cast is reached only when i is at least 15, so
    // the difference cannot wrap.
    if (i >= 15 && static_cast<std::size_t>(i - 15) < headerProperties_.size())
        return ReturnText(headerProperties_[i - 15].first);
    return "Invalid Property";
}

const char* QORVLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    const std::size_t entries = lineOffsets_.Size();
    switch (i) {
    case 0:
        return ReturnText(FileTimeText(creationTime_));
    case 1:
        return ReturnText(FileTimeText(lastWriteTime_));
    case 2:
        return ReturnText(std::to_string(major_) + "." + std::to_string(minor_));
    case 3:
        return ReturnText(ByteSize(fileSize_));
    case 4: {
        const std::uint64_t mapped = reader_.GetMappedEnd();
        return ReturnText(ByteSize(mapped ? mapped - 1 : 0));
    }
    case 5:
        return ReturnText(ByteSize(firstLine_));
    case 6:
        // The index is counted at four bytes a line: 1000 lines give 4000 bytes, and the reserved
        // figure uses the capacity in the same way.
        return ReturnText(ByteSize(4 * entries) + " (" + ByteSize(4 * lineOffsets_.Capacity()) + " reserved)");
    case 7:
        // Both tests are needed: an empty index would divide by zero, and a file no larger than
        // its header would make the unsigned difference wrap.
        return ReturnText(
            ByteSize(entries && fileSize_ > kFileHeaderSize ? (fileSize_ - kFileHeaderSize) / entries : 0));
    case 8:
        return ReturnText(std::string(reinterpret_cast<const char*>(header_ + 5), kMagicLength));
    case 9:
        // The sign is turned round and the minutes are cut to whole hours: -60 gives " + 1 UTC",
        // 300 gives "-5 UTC", and -330 gives " + 5 UTC".
        return ReturnText((headerBias_ <= 0 ? " + " : "") + std::to_string(-headerBias_ / 60) + " UTC");
    case 10:
        return ReturnText(Thousands(topics_.size()));
    case 11:
        return ReturnText(Thousands(functionNameCache_.Size()));
    case 12:
        return ReturnText(Thousands(fileNameCache_.Size()));
    case 13:
        return ReturnText(Thousands(messageCache_.Size()));
    // Lists the cached values of each context field and then their sum, such as "3+0+5 = 8".
    case 14: {
        std::string text;
        std::size_t sum = 0;
        for (const auto& field : contextFields_) {
            if (!text.empty())
                text += "+";
            text += std::to_string(field->CachedValues());
            sum += field->CachedValues();
        }
        return ReturnText(text + " = " + std::to_string(sum));
    }
    default:
        if (i >= 15 && static_cast<std::size_t>(i - 15) < headerProperties_.size())
            return ReturnText(headerProperties_[i - 15].second);
        return "Invalid Property";
    }
}

const char* QORVLog::GetOptionName(int i)
{
    // Reads only constants, so it needs no lock.
    return i >= 0 && i < 9 ? kOptionNames[i] : "Invalid Option";
}

const char* QORVLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return YesNo(FullFilePaths());
    case 1:
        return YesNo(useEmbeddedIndex_);
    case 2:
        return YesNo(useVendorIndexFiles_);
    case 3:
        return YesNo(SequenceNumbers());
    case 4:
        return YesNo(functionNames_);
    case 5:
        return ReturnText(TimeZoneChoiceText(timeZoneChoice_));
    case 6:
        return ReturnText(vendor::JoinSourceDirectories(sourceDirectories_));
    case 7:
        return ReturnText(std::to_string(fileCacheLimit_ / 1048576));
    case 8:
        return YesNo(messageParameterSubstitution_);
    default:
        return "Invalid Option";
    }
}

// A null value counts as an empty text, and an unknown option number is ignored.
void QORVLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        // Stored atomically because the entries read this option without the lock, as they do the
        // sequence number option and the time zone bias.
        fullFilePaths_.store(IsYes(text));
        break;
    case 1:
        useEmbeddedIndex_ = IsYes(text);
        break;
    case 2:
        useVendorIndexFiles_ = IsYes(text);
        break;
    case 3:
        sequenceNumbers_.store(IsYes(text));
        break;
    case 4:
        functionNames_ = IsYes(text);
        break;
    case 5:
        SetTimeZone(text);
        break;
    case 6:
        sourceDirectories_ = vendor::SplitSourceDirectories(std::string(text));
        break;
    case 7: {
        std::uint64_t megabytes = 0;
        // Reading stops at the first character that is not a digit, so "2048 MB" gives 2048 and
        // "abc" gives 0. The bound is tested before each multiplication, which keeps the number
        // below 10 * 2^40; times 1048576 that still fits 64 bits.
        for (const char* p = text; *p >= '0' && *p <= '9' && megabytes < (1ull << 40); ++p)
            megabytes = megabytes * 10 + static_cast<unsigned>(*p - '0');
        // Stored in bytes, 2048 becoming 2147483648. Open and Reopen pass the limit to the reader,
        // so setting it here does not change a reader that is already open.
        fileCacheLimit_ = megabytes * 1048576;
        break;
    }
    case 8:
        messageParameterSubstitution_ = IsYes(text);
        break;
    default:
        break;
    }
}

int QORVLog::GetOptionChoiceCount(int i)
{
    // Options 0 to 4 and 8 are switches and option 5 has three time zone choices; the source
    // directories and the cache limit are free text and have none.
    if ((i >= 0 && i <= 4) || i == 8)
        return 2;
    return i == 5 ? 3 : 0;
}

const char* QORVLog::GetOptionChoice(int i, int k)
{
    ScopedLock lock(section_);
    if ((i >= 0 && i <= 4) || i == 8)
        return k == 0 ? "Yes" : "No";
    if (i == 5)
        return ReturnText(TimeZoneChoiceText(k));
    return "";
}

std::string QORVLog::TimeZoneChoiceText(int choice)
{
    return vendor::TimeZoneChoiceText(choice, headerBias_);
}

void QORVLog::SetTimeZone(const char* text)
{
    vendor::ApplyTimeZone(text ? text : "", headerBias_, timeZoneBias_, timeZoneChoice_);
}

int QORVLog::GetColumnCount()
{
    ScopedLock lock(section_);
    // Seven fixed columns plus the context fields without field 0: three fields give 9 columns,
    // the last two being fields 1 and 2.
    return static_cast<int>(contextFields_.size()) + 6;
}

// For a context column this returns the field's label, while GetColumnLabel returns its name;
// fixed columns give the same text in both.
const char* QORVLog::GetColumnName(int i)
{
    ScopedLock lock(section_);
    if (i >= 0 && i < kFixedColumns)
        return kFixedColumnNames[i];
    if (i >= kFixedColumns && static_cast<std::size_t>(i - 6) < contextFields_.size())
        return ReturnText(contextFields_[i - 6]->label);
    return "";
}

const char* QORVLog::GetColumnLabel(int i)
{
    ScopedLock lock(section_);
    if (i >= 0 && i < kFixedColumns)
        return kFixedColumnNames[i];
    if (i >= kFixedColumns && static_cast<std::size_t>(i - 6) < contextFields_.size())
        return ReturnText(contextFields_[i - 6]->name);
    return "";
}

int QORVLog::GetColumnWidth(int i)
{
    // Context columns have no width of their own and answer -1.
    return i >= 0 && i < kFixedColumns ? kFixedColumnWidths[i] : -1;
}

int QORVLog::GetColumnAlignment(int i)
{
    ScopedLock lock(section_);
    // Type 5 is the string type of ReadContextValues; the numeric, hexadecimal and UUID types
    // answer 1.
    if (i >= kFixedColumns && static_cast<std::size_t>(i - 6) < contextFields_.size())
        return contextFields_[i - 6]->type == 5 ? 0 : 1;
    return 0;
}

// Images 0 to 6 belong to the fixed columns and 7 to 14 to attributes 1 to 8. Any other context
// column, or a number out of range, gets image 16.
Icon* QORVLog::GetColumnIcon(int i)
{
    ScopedLock lock(section_);
    if (i >= 0 && i < kFixedColumns)
        return columnImages_.GetIcon(i);
    if (i >= kFixedColumns && static_cast<std::size_t>(i - 6) < contextFields_.size())
        if (const int n = AttributeNumber(contextFields_[i - 6]->label))
            return columnImages_.GetIcon(6 + n);
    return columnImages_.GetIcon(16);
}

// The alternate images follow the same order further on: 17 to 23 for the fixed columns, 24 to 31
// for attributes 1 to 8, with image 16 again as the fallback.
Icon* QORVLog::GetColumnAltIcon(int i)
{
    ScopedLock lock(section_);
    if (i >= 0 && i < kFixedColumns)
        return columnImages_.GetIcon(17 + i);
    if (i >= kFixedColumns && static_cast<std::size_t>(i - 6) < contextFields_.size())
        if (const int n = AttributeNumber(contextFields_[i - 6]->label))
            return columnImages_.GetIcon(23 + n);
    return columnImages_.GetIcon(16);
}

LogEntry* QORVLog::CreateEntry()
{
    // No pointer is kept here, so the caller owns the entry. It holds a pointer to this source and
    // must not be used after the source is gone.
    return new QORVLogEntry(this);
}

// An index past the end is no failure: the entry comes back empty and the answer is true. False
// means a foreign entry type or a line that GetEntry could not read.
bool QORVLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    auto* e = dynamic_cast<QORVLogEntry*>(entry);
    if (!e)
        return false;
    ScopedLock lock(section_);
    e->Clear();
    if (index >= lineOffsets_.Size())
        return true;
    // 0xFFFFFFFF marks an index slot whose offset is not known yet; it has to be filled before it
    // can serve as a file position.
    if (lineOffsets_[index] == 0xFFFFFFFFu)
        FillIndexGap(index);
    // The message column alone needs no context values and no file name.
    const std::uint32_t mask = column == 0 ? (WantFunctionName | WantMessage | WantSubstitution | WantPrefix) : WantAll;
    const bool ok = GetEntry(*e, static_cast<std::uint32_t>(lineOffsets_[index]), mask);
    e->wanted = WantAll;
    return ok;
}

int QORVLog::CheckFileChange()
{
    ScopedLock lock(section_);
    // Saved first because RefreshFileInfo overwrites fullFileSize_.
    const std::uint64_t oldSize = fullFileSize_;
    return RefreshFileInfo() ? vendor::GrowthAnswer(oldSize, fullFileSize_, kGrowthThreshold) : -1;
}

std::string QORVLog::GetTopicName(std::uint32_t topicId)
{
    if (topicId == 0)
        return "";
    ScopedLock lock(section_);
    // The pair holds the subsystem first and the topic second.
    const auto it = topics_.find(topicId);
    return it != topics_.end() ? it->second.second : std::to_string(topicId);
}

std::string QORVLog::GetSubsystemName(std::uint32_t topicId)
{
    if (topicId == 0)
        return "";
    ScopedLock lock(section_);
    const auto it = topics_.find(topicId);
    return it != topics_.end() ? it->second.first : std::to_string(topicId);
}

std::uint32_t QORVLog::GetMetadataHead()
{
    ScopedLock lock(section_);
    return metadataHead_;
}

bool QORVLog::IndexFromVendorFile()
{
    ScopedLock lock(section_);
    return indexFromVendorFile_;
}

std::vector<std::string> QORVLog::GetSourceDirectories()
{
    ScopedLock lock(section_);
    return sourceDirectories_;
}

std::uint64_t QORVLog::GetFileCacheLimit()
{
    ScopedLock lock(section_);
    return fileCacheLimit_;
}

GuidBytes QORVLog::HeaderGuid()
{
    // Stays all zero when the header has no "UUID" property.
    GuidBytes guid{};
    for (const auto& [key, value] : headerProperties_)
        if (key == "UUID")
            ParseGuid(value, guid);
    return guid;
}
