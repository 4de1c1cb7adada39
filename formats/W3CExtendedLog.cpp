/*
 * Presents a web-server log as columns and properties taken from its own directive block. OpenHead
 * reads that block and sets the column names, their rows in the known-field table, the special
 * columns and the data offset, and the column and property queries answer from these. FillEntry
 * later splits a line into an entry by the same field order. The vectors are read under section_,
 * while the special column numbers are atomics so that they can be read without it.
 */
#include "formats/W3CExtendedLog.h"

#include "core/ReturnedText.h"
#include "formats/CurrentSource.h"
#include "formats/OptionText.h"
#include "formats/W3CExtendedLogEntry.h"
#include "formats/W3CFieldInfo.h"
#include "formats/W3CTokenizer.h"

#include <algorithm>
#include <cstring>
#include <new>

std::atomic<W3CExtendedLog*> W3CExtendedLog::current_{nullptr};

namespace {

constexpr int kFixedProperties = 6;
// The second look of a field image follows its first after this many images.
constexpr int kFieldImageAlternate = 17;

} // namespace

W3CExtendedLog::W3CExtendedLog()
    : RowIndexedLog(kGrowthThreshold), fieldImages_(IDB_W3C_FIELD_IMAGES), columnImages_(IDB_COLUMN_IMAGES),
      typeImages_(IDB_LINE_TYPE_IMAGES)
{
    EnterCurrentSource(current_, this);
}

W3CExtendedLog::~W3CExtendedLog()
{
    // Closed here, while the members still exist and virtual calls still reach this class's
    // overrides; in the base destructor they would not.
    Close();
    LeaveCurrentSource(current_, this);
}

const char* W3CExtendedLog::OpenHead(const char* path)
{
    ScopedLock lock(section_);
    if (const char* failure = OpenFile(path))
        return failure;
    // Read into locals, so that a file refused by one of the checks below leaves the directive and
    // field members untouched.
    std::vector<W3CDirective> directives;
    std::vector<std::string> fields;
    std::uint64_t dataOffset = 0;
    if (!ReadW3CDirectives(reader_, lineEnd_, dataOffset, fields, &directives))
        return Fail("Invalid directives found in W3C Extended Log File: " + path_);
    // The block is empty when the first byte, after a byte order mark if there is one, is not "#".
    if (directives.empty())
        return Fail("No directives found in W3C Extended Log File: " + path_);
    if (fields.empty())
        return Fail("Missing \"#Fields\" directive in W3C Extended Log File: " + path_);

    // Without "cs-uri" the message column is 0; the others stay -1 when nothing matches. For "date
    // time c-ip cs-uri" the result is date 0, time 1, context 2, message 3. These names are
    // compared with regard to case, unlike the lookup in the field table.
    int message = 0, context = -1, date = -1, time = -1;
    for (int i = 0; i < static_cast<int>(fields.size()); ++i) {
        const std::string& name = fields[static_cast<std::size_t>(i)];
        if (name == "cs-uri") {
            message = i;
        } else if (name == "date") {
            date = i;
            // A date stands in for the time column until a "time" field is met, and a "time"
            // already seen is kept. Equal date and time columns tell the entry that there is no
            // time of day to parse.
            if (time == -1)
                time = i;
        } else if (name == "time") {
            time = i;
        } else if (name == "c-ip") {
            context = i;
        } else if (name == "c-dns") {
            // "c-ip" wins over "c-dns" in either order: it overwrites the context unconditionally,
            // while "c-dns" only fills an empty one.
            if (context == -1)
                context = i;
        }
    }
    messageColumn_.store(message);
    contextColumn_.store(context);
    dateColumn_.store(date);
    timeColumn_.store(time);

    // fieldRows_ runs parallel to fieldNames_, one row number or -1 per column, and has to be
    // filled before fields is moved from.
    fieldRows_.clear();
    for (const std::string& name : fields)
        fieldRows_.push_back(FindW3CField(name.c_str()));
    fieldNames_ = std::move(fields);
    directives_ = std::move(directives);
    dataOffset_ = dataOffset;
    return nullptr;
}

void W3CExtendedLog::ForgetHead()
{
    directives_.clear();
    fieldNames_.clear();
    fieldRows_.clear();
    dataOffset_ = 0;
    messageColumn_.store(0);
    contextColumn_.store(-1);
    dateColumn_.store(-1);
    timeColumn_.store(-1);
}

std::unique_ptr<RowScanner> W3CExtendedLog::MakeScanner()
{
    return std::make_unique<W3CRowScanner>(lineEnd_);
}

bool W3CExtendedLog::FindDataStart(std::uint64_t& offset)
{
    // The directives may have grown since the file was opened.
    std::vector<std::string> fields;
    // Only the offset is renewed: the names read here are dropped, so the columns stay those found
    // at opening. A failed read leaves dataOffset_ as it was.
    if (!ReadW3CDirectives(reader_, lineEnd_, dataOffset_, fields, nullptr))
        return false;
    offset = dataOffset_;
    return true;
}

bool W3CExtendedLog::FillEntry(const char* data, std::size_t size, LogEntry* entry, int column)
{
    // Sized to the fields the row holds: with thousands of declared fields, an entry sized to
    // all of them would take megabytes.
    auto* row = static_cast<W3CExtendedLogEntry*>(entry);
    // The cast above relies on entry coming from CreateEntry.
    W3CTokenizer tokenizer(data, size, lineEnd_);
    if (column < 0)
        return tokenizer.ReadFields(*row, fieldNames_.size());
    // The entry's time comes from its date and time fields, whichever column is asked for.
    return tokenizer.ReadFields(*row, fieldNames_.size(), {column, dateColumn_.load(), timeColumn_.load()});
}

LogEntry* W3CExtendedLog::CreateEntry()
{
    return new (std::nothrow) W3CExtendedLogEntry;
}

void W3CExtendedLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<W3CExtendedLogEntry*>(entry);
}

W3CExtendedLog::TimeSource W3CExtendedLog::GetTimeSource()
{
    // OpenHead stores the columns under the same lock, so a date column of one opening is not
    // paired with the time column of the next.
    ScopedLock lock(section_);
    return TimeSource{dateColumn_.load(), timeColumn_.load(), file_.lastWrite};
}

std::uint64_t W3CExtendedLog::GetDataOffset()
{
    ScopedLock lock(section_);
    return dataOffset_;
}

// --- Properties.

int W3CExtendedLog::GetPropertyCount()
{
    ScopedLock lock(section_);
    // A directive repeated in the file counts once, so three different names give 9 properties,
    // and property 7 is the second directive.
    return kFixedProperties + static_cast<int>(directives_.size());
}

const char* W3CExtendedLog::GetPropertyName(int i)
{
    if (i < kFixedProperties)
        return FilePropertyName(i);
    ScopedLock lock(section_);
    const auto d = static_cast<std::size_t>(i - kFixedProperties);
    return d < directives_.size() ? ReturnText(directives_[d].name) : "Invalid Property";
}

const char* W3CExtendedLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    if (i < kFixedProperties)
        return ReturnText(FilePropertyValue(i, file_, index_.Size(), index_.Capacity(), dataOffset_));
    const auto d = static_cast<std::size_t>(i - kFixedProperties);
    return d < directives_.size() ? ReturnText(directives_[d].text) : "";
}

// --- Options.

const char* W3CExtendedLog::GetOptionName(int i)
{
    static const char* const names[] = {"Load / Save Full Index", "Free index reserve >(KB)", "Line Endings",
                                        "Field Labels"};
    return i >= 0 && i < 4 ? names[i] : "Invalid Option";
}

const char* W3CExtendedLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return loadSaveIndex_ ? "Yes" : "No";
    case 1:
        return ReturnText(std::to_string(indexReserveKB_));
    case 2:
        return LineEndingChoiceText(lineEndingChoice_);
    case 3:
        return friendlyLabels_ ? "Friendly Names" : "Directive";
    default:
        return "Invalid Option";
    }
}

void W3CExtendedLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    // Called for every i and value, even when the option number is unknown or the setting stays
    // the same.
    OptionsChanged();
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        // Only the exact text "Yes" turns this on; any other text, or null, turns it off.
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case 1:
        indexReserveKB_ = ParseLeadingInt(text);
        break;
    case 2:
        SetLineEnding(text, lineEndingChoice_, lineEnd_);
        break;
    case 3:
        friendlyLabels_ = EqualsNoCase(text, "Friendly Names");
        break;
    default:
        break;
    }
}

int W3CExtendedLog::GetOptionChoiceCount(int i)
{
    // These counts have to agree with GetOptionChoice. Option 1 is a number typed freely and so
    // offers no choices.
    switch (i) {
    case 0:
    case 3:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

const char* W3CExtendedLog::GetOptionChoice(int i, int k)
{
    switch (i) {
    case 0:
        return k == 0 ? "Yes" : "No";
    case 2:
        return LineEndingChoiceText(k);
    case 3:
        return k == 0 ? "Friendly Names" : k == 1 ? "Directive" : "Unknown";
    default:
        return "";
    }
}

// --- Columns.

int W3CExtendedLog::GetColumnCount()
{
    ScopedLock lock(section_);
    return static_cast<int>(fieldNames_.size());
}

int W3CExtendedLog::FieldRow(int i)
{
    // Takes no lock itself: the callers hold section_. The -1 covers both a column out of range
    // and a field the table does not know.
    return i >= 0 && static_cast<std::size_t>(i) < fieldRows_.size() ? fieldRows_[static_cast<std::size_t>(i)] : -1;
}

const char* W3CExtendedLog::GetColumnName(int i)
{
    ScopedLock lock(section_);
    if (i < 0 || static_cast<std::size_t>(i) >= fieldNames_.size())
        return "";
    const int row = FieldRow(i);
    // The table's text is constant and can be returned as it is, while a field's own name belongs
    // to a vector that the next opening replaces.
    if (friendlyLabels_ && row >= 0)
        return kW3CFields[row].friendlyName;
    return ReturnText(fieldNames_[static_cast<std::size_t>(i)]);
}

Icon* W3CExtendedLog::GetColumnIcon(int i)
{
    ScopedLock lock(section_);
    const int row = FieldRow(i);
    if (row >= 0 && kW3CFields[row].icon != -1)
        return fieldImages_.GetIcon(kW3CFields[row].icon);
    // Unknown fields get an image by column number, with column 32 and those after it sharing one.
    // The second looks lie 33 images on, so column 40 uses 32 and 65.
    return columnImages_.GetIcon(std::min(i, 32));
}

Icon* W3CExtendedLog::GetColumnAltIcon(int i)
{
    ScopedLock lock(section_);
    const int row = FieldRow(i);
    // For "date", whose icon is 1, this gives image 18.
    if (row >= 0 && kW3CFields[row].icon != -1)
        return fieldImages_.GetIcon(kW3CFields[row].icon + kFieldImageAlternate);
    return columnImages_.GetIcon(std::min(i, 32) + 33);
}
