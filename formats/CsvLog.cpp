#include "formats/CsvLog.h"

#include "core/ReturnedText.h"
#include "formats/CsvLogEntry.h"
#include "formats/CsvTokenizer.h"
#include "formats/CurrentSource.h"
#include "formats/OptionText.h"

#include <cstring>
#include <new>

std::atomic<CsvLog*> CsvLog::current_{nullptr};

CsvLog::CsvLog() : DelimitedLog(kGrowthThreshold, "No comma delimited row found in csv file: ")
{
    EnterCurrentSource(current_, this);
}

CsvLog::~CsvLog()
{
    Close();
    LeaveCurrentSource(current_, this);
}

std::unique_ptr<RowScanner> CsvLog::MakeScanner()
{
    return std::make_unique<CsvRowScanner>(qualifier_, delimiter_, lineEnd_);
}

bool CsvLog::ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields)
{
    return CsvTokenizer(data, size, qualifier_, delimiter_, lineEnd_).ReadAllFields(fields);
}

void CsvLog::ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count)
{
    CsvTokenizer(data, size, qualifier_, delimiter_, lineEnd_).ReadFields(fields, count);
}

void CsvLog::ColumnsChanged()
{
    widths_.clear();
    for (const std::string& name : columns_)
        widths_.push_back(static_cast<int>(10 * name.size() + 32));
}

int CsvLog::GetColumnWidth(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < widths_.size() ? widths_[static_cast<std::size_t>(i)] : -1;
}

LogEntry* CsvLog::CreateEntry()
{
    return new (std::nothrow) CsvLogEntry;
}

void CsvLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<CsvLogEntry*>(entry);
}

// The option names are stored in the settings as they stand, "Delimeter" included.
const char* CsvLog::GetOptionName(int i)
{
    static const char* const names[] = {
        "First Row",   "Text Qualifier", "Field Delimeter", "Load / Save Full Index", "Free index reserve >(KB)",
        "Line Endings"};
    return i >= 0 && i < 6 ? names[i] : "Invalid Option";
}

const char* CsvLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return firstRowTitles_ ? "Column Titles" : "Normal Data";
    case 1:
        return ReturnText(std::string(1, qualifier_));
    case 2:
        return ReturnText(std::string(1, delimiter_));
    case 3:
        return loadSaveIndex_ ? "Yes" : "No";
    case 4:
        return ReturnText(std::to_string(indexReserveKB_));
    case 5:
        return LineEndingChoiceText(lineEndingChoice_);
    default:
        return "Invalid Option";
    }
}

void CsvLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        firstRowTitles_ = std::strcmp(text, "Column Titles") == 0;
        break;
    case 1:
        qualifier_ = *text ? *text : '"';
        break;
    case 2:
        delimiter_ = *text ? *text : ',';
        break;
    case 3:
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case 4:
        indexReserveKB_ = ParseLeadingInt(text);
        break;
    case 5:
        SetLineEnding(text, lineEndingChoice_, lineEnd_);
        break;
    default:
        break;
    }
}

int CsvLog::GetOptionChoiceCount(int i)
{
    switch (i) {
    case 0:
    case 3:
        return 2;
    case 5:
        return 3;
    default:
        return 0;
    }
}

const char* CsvLog::GetOptionChoice(int i, int k)
{
    switch (i) {
    case 0:
        return k == 0 ? "Column Titles" : "Normal Data";
    case 3:
        return k == 0 ? "Yes" : "No";
    case 5:
        return LineEndingChoiceText(k);
    default:
        return "";
    }
}
