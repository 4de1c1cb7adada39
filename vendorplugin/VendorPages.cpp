/*
 * Builds the contents of the details pages. SourcePage tries the configured directories in order
 * through FindSourceFile and has the first file found formatted as HTML; when none has it, the
 * paths collected in the report become a page through TextPage. The thread, time and number
 * functions return plain text and do not call TextPage themselves.
 */
#include "vendorplugin/VendorPages.h"

#include "formats/EntryPageHook.h"
#include "platform/AsciiText.h"
#include "platform/Time.h"
#include "platform/WindowsPath.h"
#include "vendorplugin/SourceToHtml.h"
#include "vendorplugin/VendorOptions.h"
#include "vendorplugin/VendorTimeText.h"

#include <sys/stat.h>

#include <cstdio>
#include <sstream>
#include <string_view>

namespace vendor {

namespace {

constexpr char kChangeDirectories[] =
    "\n\nTo change the directories searched go to File\\Options from the main menu and select Source Directories.";
constexpr char kNoDirectoriesQorv[] = "\n\nNo source directories configured.  To setup, go to View\\Options\\Log "
                                      "Sources\\QORV Log File\\and select Source Directories.";
constexpr char kNoDirectoriesRarIvi[] =
    "\n\nNo source directories configured.  To setup, go to File\\Options from the main menu and select Source "
    "Directories.";

// '/' turned into '\', every other character lower-cased.
std::string Normalise(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = c == '/' ? '\\' : LowerAscii(c);
    return out;
}

// Compares whole components, so "a\..\b" is caught and "a..b" is not. The loop also runs once with
// start at the end of the text, which covers a path that ends in a separator.
bool HasParentComponent(std::string_view path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (path.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The real file of a path as the logs name it, or "" when there is none. Names that climb out
// of their folder are never tried, nor a bare name, which the mapping would look for in the
// system folders.
std::string ExistingFile(const std::string& path)
{
    if (HasParentComponent(path) || path.find_first_of("\\/") == std::string::npos)
        return "";
    std::string real = MapWindowsPath(path);
    struct stat st {};
    return ::stat(real.c_str(), &st) == 0 ? real : "";
}

void ReportLine(std::ostream& report, SourceFlavour flavour, std::string_view folder, std::string_view rest)
{
    report << (flavour == SourceFlavour::RarIvi ? "     " : "    ") << '\x08' << folder << '\x08' << rest << '\n';
}

} // namespace

// Makes up to two tries. With directory "c:\src\app\" and name "d:\build\app\main.cpp", the first
// path is the two joined; the second finds "app" in the name and tries "c:\src\app\main.cpp". The
// directory is rewritten in lower case even when nothing is found, so callers pass a copy.
bool FindSourceFile(std::string& directory, std::ostream& report, const char* name, SourceFlavour flavour)
{
    const std::string normal = Normalise(name);
    directory = Normalise(directory);
    // A view of name or of normal, both of which outlive it. The second try below uses the
    // lower-cased name in both flavours.
    const std::string_view first = flavour == SourceFlavour::RarIvi ? std::string_view(name) : normal;
    // The directory already ends in a backslash, so one at the start of the name is dropped to
    // avoid doubling it.
    const std::string_view tail = !first.empty() && first.front() == '\\' ? first.substr(1) : first;
    if (std::string found = ExistingFile(directory + std::string(tail)); !found.empty()) {
        directory = std::move(found);
        return true;
    }
    ReportLine(report, flavour, directory, tail);

    // Second try: the directory's parent with the name from the directory's last folder on.
    if (directory.empty())
        return false;
    // Without its closing backslash "c:\src\app\" becomes "c:\src\app", so the last separator
    // found is the one before "app".
    const std::string_view p = std::string_view(directory).substr(0, directory.size() - 1);
    const std::size_t i = p.find_last_of("\\/");
    if (i == std::string_view::npos)
        return false;
    const std::string_view folder = p.substr(i + 1);
    std::size_t k = 0;
    if (!folder.empty()) {
        // The first occurrence of the folder counts. A name that lacks it has no second path to
        // try, and the report keeps just the first.
        k = normal.find(folder);
        if (k == std::string::npos)
            return false;
    }
    const std::string parent(p.substr(0, i + 1));
    if (std::string found = ExistingFile(parent + normal.substr(k)); !found.empty()) {
        directory = std::move(found);
        return true;
    }
    ReportLine(report, flavour, parent, std::string_view(normal).substr(k));
    return false;
}

std::string TextPage(const std::string& text)
{
    std::ostringstream out;
    FormatHtmlPage(text, out);
    return out.str();
}

std::string SourcePage(const std::string& fileName, std::uint16_t line, const std::vector<std::string>& directories,
                       SourceFlavour flavour)
{
    if (fileName.empty())
        return "";
    // Version-control keyword lines: "$Id: //depot/app/a.cpp#12 $" names /depot/app/a.cpp.
    const bool idName = fileName.front() == '$';
    std::string name = fileName;
    if (idName) {
        // The six characters skipped include one of the two slashes. Cutting at the last '#' then
        // removes the revision and the closing dollar sign.
        if (const std::size_t id = name.find("$Id: /"); id != std::string::npos)
            name = name.substr(id + 6);
        if (const std::size_t hash = name.rfind('#'); hash != std::string::npos)
            name.resize(hash);
    }

    std::ostringstream report;
    report << '"' << fileName << "\" not found.\n\nFull paths searched:\n";
    for (const std::string& directory : directories) {
        // A copy, because FindSourceFile overwrites its argument and the configured list must stay
        // as it is.
        std::string path = directory;
        if (FindSourceFile(path, report, name.c_str(), flavour)) {
            std::ostringstream page;
            SourceToHtml::Shared().Format(path.c_str(), line, page);
            return page.str();
        }
    }
    // A keyword name gets the general report even with no directories configured; the setup hint
    // is for ordinary names.
    if (directories.empty() && !idName)
        return TextPage('"' + fileName + "\" not found." +
                        (flavour == SourceFlavour::RarIvi ? kNoDirectoriesRarIvi : kNoDirectoriesQorv));
    return TextPage(report.str() + kChangeDirectories);
}

std::string ThreadPageText(const std::string& name, std::uint64_t threadId)
{
    char hex[24];
    // The '#' flag puts 0x before a nonzero value: 255 prints as "0xff", but 0 as plain "0".
    std::snprintf(hex, sizeof hex, "%#llx", static_cast<unsigned long long>(threadId));
    return "Thread Name: " + name + "\n\nThread ID:\n  Dec: " + std::to_string(threadId) + "\n  Hex: " + hex;
}

std::string TimePageText(std::uint64_t fileTime, std::int32_t biasMinutes, std::uint64_t sequence)
{
    // Zeroed first, since the clock below is printed even when the conversion fails; the date is
    // then left empty.
    SYSTEMTIME st{};
    std::string date;
    if (FileTimeToSystemTime(U64ToFileTime(LocalTicks(fileTime, biasMinutes)), st)) {
        date = FormatDatePicture(st, "dddd',' MMMM dd',' yyyy");
        // The original wrote into 64 characters; a cut never splits a character.
        if (date.size() > 63) {
            // UTF-8 continuation bytes have 10 as their top bits. For a three-byte character at
            // bytes 62 to 64 the cut moves from 63 to 62, its lead byte, and the whole character
            // goes.
            std::size_t cut = 63;
            while (cut > 0 && (static_cast<unsigned char>(date[cut]) & 0xC0) == 0x80)
                --cut;
            date.resize(cut);
        }
    }
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%03u", st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
    std::string text = "Date: " + date + "\nTime: " + clock + " UTC";
    // A bias of 300 gives "UTC-5"; a bias of 0 leaves plain "UTC" and not "UTC-0".
    if (biasMinutes != 0)
        text += BiasHours(biasMinutes);
    return text + "\n\nSequence Number: " + std::to_string(sequence);
}

std::string NumberPageText(std::uint64_t value)
{
    char hex[24];
    std::snprintf(hex, sizeof hex, "%#llx", static_cast<unsigned long long>(value));
    return "Dec: " + std::to_string(value) + "\nHex: " + hex;
}

} // namespace vendor
