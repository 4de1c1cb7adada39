/*
 * Takes the size and times of a log file from the system and turns them, with the entry counts a
 * source passes in, into the growth answer, the build progress and the display texts. The
 * functions keep no state of their own: a source fills a FileState through RefreshFileInfo and
 * hands it, or its size, to the others.
 */
#include "formats/FileState.h"

#include "formats/ByteSizeText.h"
#include "platform/FileInfo.h"
#include "platform/SystemError.h"
#include "platform/Time.h"

#include <algorithm>
#include <sstream>

bool RefreshFileInfo(const std::string& path, FileState& state)
{
    FileInfo info;
    if (!GetFileInfo(path, info))
        return false;
    state.size = info.size;
    state.created = info.created;
    state.lastWrite = info.lastWrite;
    state.lastAccess = info.lastAccess;
    return true;
}

int FileGrowthAnswer(std::uint64_t oldSize, std::uint64_t newSize, std::uint64_t threshold)
{
    // The order is tested first because the unsigned difference would wrap for a file that shrank.
    // Growth equal to the threshold still answers 0: with threshold 50, 100 to 150 gives 0 and 100
    // to 151 gives 1.
    if (newSize > oldSize && newSize - oldSize > threshold)
        return 1;
    return newSize >= oldSize ? 0 : -1;
}

int IndexPercent(std::uint64_t offset, std::uint64_t fileSize)
{
    const std::uint64_t divisor = fileSize / 4;
    if (divisor == 0)
        return 100;
    // The product with 100 can pass 64 bits, hence the wider type; half the divisor rounds to
    // nearest. Offset 800 of 1200: (200 x 100 + 150) / 300 = 67.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(offset / 4) * 100 + divisor / 2;
    return static_cast<int>(std::min<unsigned __int128>(scaled / divisor, 100));
}

std::string FileTimeText(const FILETIME& time)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(time, st))
        return {};
    return FormatShortDate(st) + ' ' + FormatTime24(st);
}

const char* FilePropertyName(int i)
{
    static const char* const names[] = {"Created",   "Modified",   "Accessed",
                                        "File Size", "Index Size", "Average Line Size"};
    return i >= 0 && i < 6 ? names[i] : "Invalid Property";
}

std::string FilePropertyValue(int i, const FileState& state, std::uint64_t entries, std::uint64_t reservedEntries,
                              std::uint64_t headerLength)
{
    std::ostringstream os;
    switch (i) {
    case 0:
        return FileTimeText(state.created);
    case 1:
        return FileTimeText(state.lastWrite);
    case 2:
        return FileTimeText(state.lastAccess);
    case 3:
        WriteByteSize64(state.size, os);
        break;
    case 4:
        WriteByteSize64(4 * entries, os);
        os << '(';
        WriteByteSize64(4 * reservedEntries, os);
        os << " reserved)";
        break;
    case 5: {
        // A file shorter than its header has an empty body instead of a wrapped size.
        const std::uint64_t body = state.size > headerLength ? state.size - headerLength : 0;
        WriteByteSize64(entries ? body / entries : body, os);
        break;
    }
    default:
        return {};
    }
    return os.str();
}

std::string FileDescription(const std::string& path, std::uint64_t size)
{
    std::ostringstream os;
    os << path << '(';
    WriteByteSize64(size, os);
    os << ')';
    return os.str();
}

std::string FileOpenFailureText(const char* prefix, const std::string& path, int error)
{
    return std::string(prefix) + path + "\n " + Win32ErrorText(static_cast<DWORD>(error));
}
