/*
 * Opens a binary log, checks its fixed header, and answers questions about it: properties,
 * options, columns, topic texts, thread names and line offsets. Open and Reopen both end in
 * OpenFile, which reads the header into header_. Version, time zone bias and the header properties
 * are then decoded from those bytes on demand. The methods that use the index, the name tables or
 * the options take section_ themselves, while OpenFile, UseFileHeader and SetTimeZone take no lock
 * and count on their caller's. CheckFileChange reads the header again while the log is in use,
 * letting the lock go during the file access.
 */
#include "vendorplugin/RarIvi.h"

#include "core/Formatting.h"
#include "core/ReturnedText.h"
#include "formats/FileState.h"
#include "platform/FileInfo.h"
#include "platform/Time.h"
#include "vendorplugin/RarIviLine.h"
#include "vendorplugin/VendorBitmaps.h"
#include "vendorplugin/VendorOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <typeinfo>

using namespace rarivi;

namespace {

const char* const kColumnNames[15] = {"Message",   "Thread",    "Time",      "Topic",     "File",
                                      "Level",     "Subsystem", "Context 1", "Context 2", "Context 3",
                                      "Context 4", "Context 5", "Context 6", "Context 7", "Context 8"};
// A permutation of 0 to 14: each column number must appear exactly once.
constexpr int kColumnOrder[15] = {2, 1, 7, 0, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
// The position of a name is the option number that GetOptionValue, SetOptionValue and the choice
// methods switch on, so a new option must be added in all of them.
const char* const kOptionNames[6] = {"Full File Paths", "Load / Save Full Index", "Sequence Numbers",
                                     "Function Names",  "Time Zone Adjustment",   "Source Directories"};
// The position of a name is the case number in GetPropertyValue; the two must stay in step.
const char* const kPropertyNames[20] = {"Created",
                                        "Last Modified",
                                        "Version",
                                        "UUID",
                                        "File Size",
                                        "Header Size",
                                        "Index Size",
                                        "Average Entry Size",
                                        "Cookie",
                                        "Time Zone",
                                        "Machine Name",
                                        "Creating Process",
                                        "Subsystem Name",
                                        "File Version",
                                        "Build Description",
                                        "Number of Topics",
                                        "Number of Thread Names",
                                        "Number of Function Names",
                                        "Number of File Names",
                                        "Number of Substituted Strings"};

std::string ByteSize(std::uint32_t bytes)
{
    std::ostringstream os;
    WriteByteSize(bytes, os);
    return os.str();
}

// A NUL-terminated text of the header, within its field.
std::string HeaderText(const std::uint8_t* header, std::size_t at, std::size_t size)
{
    // strnlen stops at the field's size, so a text that fills its field without a NUL does not run
    // on into the next one.
    const char* p = reinterpret_cast<const char*>(header + at);
    return CodePageToUtf8(std::string_view(p, strnlen(p, size)));
}

} // namespace

RarIvi::RarIvi() : columnImages_(DrawVendorColumnImages()), typeImages_(DrawRarIviTypeImages())
{
}

RarIvi::~RarIvi()
{
    Close();
}

// The bias is a signed 16-bit count of minutes at byte 10 of the header, positive for zones behind
// UTC. It reads header_, so it is 0 while the header is zeroed and changes with each header taken.
std::int32_t RarIvi::LogBias() const
{
    return static_cast<std::int16_t>(U16(header_ + 10));
}

// Works on its arguments alone and touches no member, which is what lets CheckFileChange call it
// without the lock.
bool RarIvi::ReadFileHeader(const std::string& path, FileInfo& info, std::uint8_t (&header)[kFileHeaderSize])
{
    platform::PreadFile file;
    if (!GetFileInfo(path, info) || !file.Open(path))
        return false;
    // A file shorter than the header reads as far as it goes, the rest as zeros: the cookie and
    // version checks then judge it.
    std::fill(std::begin(header), std::end(header), std::uint8_t{0});
    return file.ReadAt(header, sizeof header, 0) >= 0;
}

// Needs the lock held, since it replaces the sizes, times, header and version together. LogBias
// follows the new header at once, but the time zone in use changes only when SetTimeZone runs
// again.
void RarIvi::UseFileHeader(const FileInfo& info, const std::uint8_t (&header)[kFileHeaderSize])
{
    fullFileSize_ = info.size;
    fileSize_ = static_cast<std::uint32_t>(info.size);
    lastWriteTime_ = info.lastWrite;
    creationTime_ = info.created;
    std::copy(std::begin(header), std::end(header), std::begin(header_));
    version_ = U16(header_ + 2);
}

// Starts from nothing: lines, names, counts and header of the log before are dropped even when the
// new file then fails to open. Reopen, by contrast, leaves the index in place for a file that is
// read on. Answers null on success, else the error text.
const char* RarIvi::Open(const char* path)
{
    // Freed once the lock is let go.
    OffsetIndex old;
    // Must be declared after old: locals are destroyed in reverse order, so the lock is released
    // first and the old offsets are freed after it.
    ScopedLock lock(section_);
    Close();
    ForgetLines(old);
    // The names, format texts and counts of the log before, and its header.
    ResetIndex();
    std::fill(std::begin(header_), std::end(header_), std::uint8_t{0});
    version_ = 0;
    // With the header zeroed the bias is 0, so if OpenFile fails early the time zone no longer
    // rests on the log before.
    SetTimeZone(TimeZoneChoiceText(timeZoneChoice_).c_str());
    return OpenFile(path);
}

const char* RarIvi::Reopen(const char* path)
{
    ScopedLock lock(section_);
    return OpenFile(path);
}

// Needs the lock held. Answers null on success, else the error text.
const char* RarIvi::OpenFile(const char* path)
{
    Close();
    // Set before anything can fail, as the error texts name it; a null path becomes an empty one.
    path_ = path ? path : "";
    FileInfo info;
    std::uint8_t header[kFileHeaderSize];
    if (!ReadFileHeader(path_, info, header)) {
        char code[16];
        std::snprintf(code, sizeof code, "%x", static_cast<unsigned>(errno));
        return ReturnText("Error opening log file: " + path_ + "\n 0x" + code + ", " + std::strerror(errno));
    }
    UseFileHeader(info, header);
    if (!stream_.Open(path_))
        return ReturnText("Unknown error opening log file: " + path_);
    // Once the stream is open, a refused file must leave neither the stream nor index entries
    // behind. This also holds for Reopen, which otherwise keeps the index.
    auto fail = [this](std::string text) {
        stream_.Close();
        ResetIndex();
        return ReturnText(std::move(text));
    };
    if (std::memcmp(header_ + 4, "RARIV", 5) != 0)
        return fail("Invalid RARIVI binary log file.  Magic cookie does not match."
                    "This file is either not a real qorvlog file or the file's contents are corrupt.");
    if (version_ > 10)
        return fail("Log file version " + std::to_string(version_) + " is greater than maximum supported version 10.");
    if (version_ < 8)
        return fail("Log file version " + std::to_string(version_) + " is less than minimum supported version 8");
    // Applied again because the choice's text and its bias depend on the header just read.
    SetTimeZone(TimeZoneChoiceText(timeZoneChoice_).c_str());
    return nullptr;
}

const char* RarIvi::GetDescription()
{
    ScopedLock lock(section_);
    return ReturnText(path_ + " (" + ByteSize(fileSize_) + ")");
}

const char* RarIvi::GetPropertyName(int i)
{
    return i >= 0 && i < 20 ? kPropertyNames[i] : "Invalid Property";
}

const char* RarIvi::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    const std::size_t entries = lineOffsets_.Size();
    switch (i) {
    case 0:
        return ReturnText(FileTimeText(creationTime_));
    case 1:
        return ReturnText(FileTimeText(lastWriteTime_));
    case 2:
        return ReturnText(std::to_string(version_));
    case 3: {
        const std::uint8_t* u = header_ + 513;
        // At most 32 hex digits and 4 dashes, so the text fits with its NUL.
        char text[64];
        std::snprintf(text, sizeof text, "%X-%X-%X-%X%X-%X%X%X%X%X%X", U32(u), U16(u + 4), U16(u + 6), u[8], u[9],
                      u[10], u[11], u[12], u[13], u[14], u[15]);
        return ReturnText(std::string_view(text));
    }
    case 4:
        return ReturnText(ByteSize(fileSize_));
    case 5:
        return ReturnText(ByteSize(U16(header_)));
    case 6:
        return ReturnText(ByteSize(static_cast<std::uint32_t>(4 * entries)) + " (" +
                          ByteSize(static_cast<std::uint32_t>(4 * lineOffsets_.Capacity())) + " reserved)");
    case 7:
        // The test guards both the division, when nothing is indexed, and the subtraction, when
        // the file is no longer than its header.
        return ReturnText(ByteSize(entries && fileSize_ > kFileHeaderSize
                                       ? static_cast<std::uint32_t>((fileSize_ - kFileHeaderSize) / entries)
                                       : 0));
    case 8:
        return ReturnText(std::string(reinterpret_cast<const char*>(header_ + 4), 6));
    case 9: {
        const std::int32_t bias = LogBias();
        // The bias counts minutes behind UTC, so the sign is turned: 480 gives "-8 UTC", and -60
        // gives "+1 UTC".
        return ReturnText((bias <= 0 ? "+" : "") + std::to_string(-bias / 60) + " UTC");
    }
    case 10:
        // The text fields lie back to back from byte 12 to the UUID at 513 (12+33=45, 45+66=111,
        // 111+257=368, 368+16=384, 384+129=513), so a wrong size here would read into the
        // neighbouring field.
        return ReturnText(HeaderText(header_, 12, 33));
    case 11:
        return ReturnText(HeaderText(header_, 111, 257));
    case 12:
        return ReturnText(HeaderText(header_, 45, 66));
    case 13:
        return ReturnText(HeaderText(header_, 368, 16));
    case 14:
        return ReturnText(HeaderText(header_, 384, 129));
    case 15:
        return ReturnText(std::to_string(topics_.size()));
    case 16:
        return ReturnText(std::to_string(threadNames_.size()));
    case 17:
        return ReturnText(std::to_string(functionNameCache_.size()));
    case 18:
        return ReturnText(std::to_string(fileNameCache_.size()));
    case 19:
        return ReturnText(std::to_string(formatTexts_.size()));
    default:
        return "Invalid Property";
    }
}

const char* RarIvi::GetOptionName(int i)
{
    return i >= 0 && i < 6 ? kOptionNames[i] : "Invalid Option";
}

const char* RarIvi::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    auto yesNo = [](bool on) { return on ? "Yes" : "No"; };
    switch (i) {
    case 0:
        return yesNo(FullFilePaths());
    case 1:
        return yesNo(loadSaveFullIndex_);
    case 2:
        return yesNo(SequenceNumbers());
    case 3:
        return yesNo(functionNames_);
    case 4:
        return ReturnText(TimeZoneChoiceText(timeZoneChoice_));
    case 5:
        return ReturnText(vendor::JoinSourceDirectories(sourceDirectories_));
    default:
        return "Invalid Option";
    }
}

void RarIvi::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    const std::string text = value ? value : "";
    // Only the exact text "Yes" turns a flag on; "No", "yes", an empty text and null all turn it
    // off.
    const bool yes = text == "Yes";
    switch (i) {
    case 0:
        fullFilePaths_.store(yes);
        break;
    case 1:
        loadSaveFullIndex_ = yes;
        break;
    case 2:
        sequenceNumbers_.store(yes);
        break;
    case 3:
        functionNames_ = yes;
        break;
    case 4:
        SetTimeZone(text.c_str());
        break;
    case 5:
        sourceDirectories_ = vendor::SplitSourceDirectories(text);
        break;
    default:
        break;
    }
}

int RarIvi::GetOptionChoiceCount(int i)
{
    // Two choices for the Yes/No options 0 to 3, three for the time zone, and none for the source
    // directories, which are free text.
    return i >= 0 && i <= 3 ? 2 : i == 4 ? 3 : 0;
}

const char* RarIvi::GetOptionChoice(int i, int k)
{
    ScopedLock lock(section_);
    if (i >= 0 && i <= 3)
        return k == 0 ? "Yes" : "No";
    if (i == 4 && k >= 0 && k <= 2)
        return ReturnText(TimeZoneChoiceText(k));
    return "";
}

std::string RarIvi::TimeZoneChoiceText(int choice)
{
    return vendor::TimeZoneChoiceText(choice, LogBias());
}

void RarIvi::SetTimeZone(const char* text)
{
    vendor::ApplyTimeZone(text ? text : "", LogBias(), timeZoneBias_, timeZoneChoice_);
}

const char* RarIvi::GetColumnName(int i)
{
    return i >= 0 && i < 15 ? kColumnNames[i] : "";
}

int RarIvi::GetColumnWidth(int i)
{
    static constexpr int kWidths[15] = {450, 80, 95, 70, 100, 70, 85, 80, 20, 20, 20, 20, 20, 20, 20};
    return i >= 0 && i < 15 ? kWidths[i] : -1;
}

int RarIvi::GetColumnOrder(int i)
{
    return i >= 0 && i < 15 ? kColumnOrder[i] : i;
}

// The entry belongs to the caller; no pointer to it is kept here.
LogEntry* RarIvi::CreateEntry()
{
    return new RarIviLine(this);
}

// A null entry or one of another class gives false. The typeid test is exact, so a class derived
// from RarIviLine would be refused too.
bool RarIvi::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    // Entries come from CreateEntry, so the type test is one comparison.
    auto* line = entry && typeid(*entry) == typeid(RarIviLine) ? static_cast<RarIviLine*>(entry) : nullptr;
    return line && GetEntry(index, *line);
}

int RarIvi::CountEntriesOfType(int t)
{
    ScopedLock lock(section_);
    return t >= 0 && t < kTypeCount ? static_cast<int>(typeCounts_[t]) : 0;
}

int RarIvi::CheckFileChange()
{
    ScopedLock lock(section_);
    const std::string path = path_;
    // Taken before UseFileHeader overwrites it: the growth is measured from the size last seen,
    // and the next call measures from this one's.
    const std::uint64_t oldSize = fullFileSize_;
    // The file is opened and read without the lock.
    lock.Unlock();
    FileInfo info;
    std::uint8_t header[kFileHeaderSize];
    const bool read = ReadFileHeader(path, info, header);
    lock.Lock();
    if (!read)
        return -1;
    // An open of another file meanwhile keeps what it read.
    if (path_ == path)
        UseFileHeader(info, header);
    // Rests on the size copied at the start and the one just read, so it speaks of the same file
    // even if another was opened meanwhile.
    return vendor::GrowthAnswer(oldSize, info.size, kGrowthThreshold);
}

std::string RarIvi::GetTopicText(std::uint16_t topicId)
{
    // The id is signed: 0xFFFF becomes -1 and has no text. An id of 5 without a known topic gives
    // "5".
    const auto id = static_cast<std::int16_t>(topicId);
    if (id < 0)
        return "";
    ScopedLock lock(section_);
    const auto it = topics_.find(id);
    return it != topics_.end() ? it->second : std::to_string(id);
}

// A thread may be named more than once, each name stored with the entry number it starts from.
// With names at entries 10 and 50, entry 30 gets the first and entry 60 the second; entry 5 gets
// none.
std::string RarIvi::GetThreadName(std::uint32_t threadId, std::uint32_t entryNumber)
{
    ScopedLock lock(section_);
    const auto [begin, end] = threadNames_.equal_range(threadId);
    const std::pair<std::uint32_t, std::string>* found = nullptr;
    // No early exit: the last match in the container's order wins, so names of one thread must be
    // stored in ascending entry order for it to be the latest.
    for (auto it = begin; it != end; ++it)
        if (it->second.first <= entryNumber)
            found = &it->second;
    if (!found)
        return "";
    // A Start or Stop Logging entry between the name and this entry ends the name.
    const auto restart = startStopEntries_.lower_bound(found->first);
    // With a name from entry 10 and a restart at 20, entry 30 gets no name, while entry 20 itself
    // still does, as the comparison is strict.
    if (restart != startStopEntries_.end() && *restart < entryNumber)
        return "";
    return found->second;
}

std::vector<std::string> RarIvi::GetSourceDirectories()
{
    ScopedLock lock(section_);
    return sourceDirectories_;
}

std::uint32_t RarIvi::GetLineOffset(unsigned n)
{
    ScopedLock lock(section_);
    // An entry that is not indexed gives 0.
    return n < lineOffsets_.Size() ? static_cast<std::uint32_t>(lineOffsets_[n]) : 0;
}

void RarIvi::SetWindowSizes(std::size_t scan, std::size_t read)
{
    ScopedLock lock(section_);
    scanWindow_ = scan;
    // The part kept for looking back is at most half the read window, so a small window still has
    // room to read ahead.
    stream_.SetSize(read, std::min(read / 2, kReadLookBehind));
}
