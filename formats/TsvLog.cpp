#include "formats/TsvLog.h"

#include "core/ReturnedText.h"
#include "formats/CurrentSource.h"
#include "formats/OptionText.h"
#include "formats/TsvLogEntry.h"
#include "formats/TsvTokenizer.h"

#include <cstring>
#include <new>

std::atomic<TsvLog*> TsvLog::current_{nullptr};

TsvLog::TsvLog() : DelimitedLog(kGrowthThreshold, "No tab delimited row found in tsv file: ")
{
    EnterCurrentSource(current_, this);
}

TsvLog::~TsvLog()
{
    Close();
    LeaveCurrentSource(current_, this);
}

std::unique_ptr<RowScanner> TsvLog::MakeScanner()
{
    return std::make_unique<LineRowScanner>(lineEnd_);
}

bool TsvLog::ReadAllFields(const char* data, std::size_t size, std::vector<std::string>& fields)
{
    return TsvTokenizer(data, size, lineEnd_).ReadAllFields(fields);
}

void TsvLog::ReadFields(const char* data, std::size_t size, std::string* fields, std::size_t count)
{
    TsvTokenizer(data, size, lineEnd_).ReadFields(fields, count);
}

LogEntry* TsvLog::CreateEntry()
{
    return new (std::nothrow) TsvLogEntry;
}

void TsvLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<TsvLogEntry*>(entry);
}

const char* TsvLog::GetOptionName(int i)
{
    static const char* const names[] = {"First Row", "Load / Save Full Index", "Free index reserve >(KB)",
                                        "Line Endings"};
    return i >= 0 && i < 4 ? names[i] : "Invalid Option";
}

const char* TsvLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return firstRowTitles_ ? "Column Titles" : "Normal Data";
    case 1:
        return loadSaveIndex_ ? "Yes" : "No";
    case 2:
        return ReturnText(std::to_string(indexReserveKB_));
    case 3:
        return LineEndingChoiceText(lineEndingChoice_);
    default:
        return "Invalid Option";
    }
}

void TsvLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        firstRowTitles_ = std::strcmp(text, "Column Titles") == 0;
        break;
    case 1:
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case 2:
        indexReserveKB_ = ParseLeadingInt(text);
        break;
    case 3:
        SetLineEnding(text, lineEndingChoice_, lineEnd_);
        break;
    default:
        break;
    }
}

int TsvLog::GetOptionChoiceCount(int i)
{
    switch (i) {
    case 0:
    case 1:
        return 2;
    case 3:
        return 3;
    default:
        return 0;
    }
}

const char* TsvLog::GetOptionChoice(int i, int k)
{
    switch (i) {
    case 0:
        return k == 0 ? "Column Titles" : "Normal Data";
    case 1:
        return k == 0 ? "Yes" : "No";
    case 3:
        return LineEndingChoiceText(k);
    default:
        return "";
    }
}
