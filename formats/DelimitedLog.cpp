#include "formats/DelimitedLog.h"

#include "core/ReturnedText.h"
#include "formats/FieldsLogEntry.h"
#include "formats/OptionText.h"

#include <algorithm>
#include <cstring>

namespace {

// The first of the longest fields, by byte length.
int LongestField(const std::vector<std::string>& fields)
{
    int longest = 0;
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i].size() > fields[static_cast<std::size_t>(longest)].size())
            longest = static_cast<int>(i);
    return longest;
}

} // namespace

DelimitedLog::DelimitedLog(std::uint64_t growthThreshold, const char* noRowText, std::span<const Option> options)
    : RowIndexedLog(growthThreshold), columnImages_(IDB_COLUMN_IMAGES), typeImages_(IDB_LINE_TYPE_IMAGES),
      noRowText_(noRowText), options_(options)
{
}

const char* DelimitedLog::OpenHead(const char* path)
{
    ScopedLock lock(section_);
    if (const char* failure = OpenFile(path))
        return failure;
    std::vector<std::string> titles;
    std::uint64_t headerLength = 0;
    int messageColumn = 0;
    // Spreadsheet programs write a UTF-8 mark in front of the first row.
    const std::uint64_t mark = ReadBytes(0, 3, rowBuffer_) && rowBuffer_ == "\xEF\xBB\xBF" ? 3 : 0;
    if (!ReadHeader(mark, titles, headerLength, messageColumn))
        return Fail(noRowText_ + path_);
    if (firstRowTitles_) {
        columns_ = std::move(titles);
        headerLength_ = headerLength;
    } else {
        headerLength_ = mark;
        columns_.clear();
        for (std::size_t i = 0; i < titles.size(); ++i)
            columns_.push_back("Column " + std::to_string(i));
    }
    messageColumn_.store(messageColumn);
    ColumnsChanged();
    return nullptr;
}

void DelimitedLog::ForgetHead()
{
    columns_.clear();
    headerLength_ = 0;
    messageColumn_.store(0);
    ColumnsChanged();
}

// The title row begins at start and must end with a line end; headerLength is where it ends.
// The message column is the longest field of the row after it, or of the title row when the
// file ends before that row is complete.
bool DelimitedLog::ReadHeader(std::uint64_t start, std::vector<std::string>& titles, std::uint64_t& headerLength,
                              int& messageColumn)
{
    const std::unique_ptr<RowScanner> scanner = MakeScanner();
    std::uint64_t length = 0;
    bool complete = false;
    if (!MeasureRow(reader_, *scanner, start, length, &complete) || !complete || !ReadBytes(start, length, rowBuffer_))
        return false;
    ReadAllFields(rowBuffer_.data(), rowBuffer_.size(), titles);
    headerLength = start + length;
    messageColumn = LongestField(titles);

    std::uint64_t next = 0;
    if (MeasureRow(reader_, *scanner, headerLength, next, &complete) && complete &&
        ReadBytes(headerLength, next, rowBuffer_)) {
        std::vector<std::string> row;
        if (ReadAllFields(rowBuffer_.data(), rowBuffer_.size(), row))
            messageColumn = LongestField(row);
    }
    std::string().swap(rowBuffer_);
    return true;
}

std::string DelimitedLog::IndexOptions()
{
    std::string text = RowIndexedLog::IndexOptions() + (firstRowTitles_ ? ", titles" : ", no titles");
    for (Option option : options_)
        if (option == Option::TextQualifier || option == Option::FieldDelimiter)
            text += ", " + std::to_string(static_cast<int>(option)) + " " + OwnOptionValue(option);
    return text;
}

bool DelimitedLog::FillEntry(const char* data, std::size_t size, LogEntry* entry, int /*column*/)
{
    auto* row = static_cast<FieldsLogEntry*>(entry);
    ReadFields(data, size, row->SetFieldCount(columns_.size()), columns_.size());
    return true;
}

std::uint64_t DelimitedLog::GetHeaderLength()
{
    ScopedLock lock(section_);
    return headerLength_;
}

const char* DelimitedLog::GetPropertyName(int i)
{
    return FilePropertyName(i);
}

const char* DelimitedLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    return ReturnText(FilePropertyValue(i, file_, index_.Size(), index_.Capacity(), headerLength_));
}

int DelimitedLog::GetColumnCount()
{
    ScopedLock lock(section_);
    return static_cast<int>(columns_.size());
}

const char* DelimitedLog::GetColumnName(int i)
{
    ScopedLock lock(section_);
    if (i < 0 || static_cast<std::size_t>(i) >= columns_.size())
        return "";
    return ReturnText(columns_[static_cast<std::size_t>(i)]);
}

Icon* DelimitedLog::GetColumnIcon(int i)
{
    return columnImages_.GetIcon(std::min(i, 32));
}

Icon* DelimitedLog::GetColumnAltIcon(int i)
{
    return columnImages_.GetIcon(i < 32 ? i + 33 : 65);
}

bool DelimitedLog::OptionAt(int i, Option& option) const
{
    if (i < 0 || static_cast<std::size_t>(i) >= options_.size())
        return false;
    option = options_[static_cast<std::size_t>(i)];
    return true;
}

// The option names are stored in the settings as they stand, "Delimeter" included.
const char* DelimitedLog::GetOptionName(int i)
{
    static const char* const names[] = {
        "First Row",   "Text Qualifier", "Field Delimeter", "Load / Save Full Index", "Free index reserve >(KB)",
        "Line Endings"};
    Option option;
    return OptionAt(i, option) ? names[static_cast<int>(option)] : "Invalid Option";
}

const char* DelimitedLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    Option option;
    if (!OptionAt(i, option))
        return "Invalid Option";
    switch (option) {
    case Option::FirstRow:
        return firstRowTitles_ ? "Column Titles" : "Normal Data";
    case Option::LoadSaveIndex:
        return loadSaveIndex_ ? "Yes" : "No";
    case Option::IndexReserve:
        return ReturnText(std::to_string(indexReserveKB_));
    case Option::LineEndings:
        return LineEndingChoiceText(lineEndingChoice_);
    default:
        return ReturnText(OwnOptionValue(option));
    }
}

void DelimitedLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    OptionsChanged();
    Option option;
    if (!OptionAt(i, option))
        return;
    const char* text = value ? value : "";
    switch (option) {
    case Option::FirstRow:
        firstRowTitles_ = std::strcmp(text, "Column Titles") == 0;
        break;
    case Option::LoadSaveIndex:
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case Option::IndexReserve:
        indexReserveKB_ = ParseLeadingInt(text);
        break;
    case Option::LineEndings:
        SetLineEnding(text, lineEndingChoice_, lineEnd_);
        break;
    default:
        SetOwnOption(option, text);
        break;
    }
}

int DelimitedLog::GetOptionChoiceCount(int i)
{
    Option option;
    if (!OptionAt(i, option))
        return 0;
    switch (option) {
    case Option::FirstRow:
    case Option::LoadSaveIndex:
        return 2;
    case Option::LineEndings:
        return 3;
    default:
        return 0;
    }
}

const char* DelimitedLog::GetOptionChoice(int i, int k)
{
    Option option;
    if (!OptionAt(i, option))
        return "";
    switch (option) {
    case Option::FirstRow:
        return k == 0 ? "Column Titles" : "Normal Data";
    case Option::LoadSaveIndex:
        return k == 0 ? "Yes" : "No";
    case Option::LineEndings:
        return LineEndingChoiceText(k);
    default:
        return "";
    }
}
