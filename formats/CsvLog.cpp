/*
 * Supplies the comma-separated side of DelimitedLog: the scanner that finds rows, the tokenizer
 * that splits them, column widths and two options of its own. Scanner and tokenizer get the same
 * qualifier, delimiter and line end, which keeps row boundaries and fields in agreement. Each
 * instance registers itself for Current() on construction and leaves on destruction.
 */
#include "formats/CsvLog.h"

#include "formats/CsvLogEntry.h"
#include "formats/CsvTokenizer.h"
#include "formats/CurrentSource.h"

#include <new>

std::atomic<CsvLog*> CsvLog::current_{nullptr};

CsvLog::CsvLog() : DelimitedLog(kGrowthThreshold, "No comma delimited row found in csv file: ", kOptions)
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
    // The scanner copies the three characters, so an option changed later affects only scanners
    // made after it.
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
    // A column named "Time" gets 10 x 4 + 32 = 72 pixels.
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
    // When there is no memory for the entry the answer is null rather than an exception, so
    // callers have to check it.
    return new (std::nothrow) CsvLogEntry;
}

void CsvLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<CsvLogEntry*>(entry);
}

std::string CsvLog::OwnOptionValue(Option option)
{
    return std::string(1, option == Option::TextQualifier ? qualifier_ : delimiter_);
}

void CsvLog::SetOwnOption(Option option, const char* text)
{
    // Only the first byte of text counts, and an empty text brings back the default. The text is
    // read without a check, so it must not be null.
    if (option == Option::TextQualifier)
        qualifier_ = *text ? *text : '"';
    else if (option == Option::FieldDelimiter)
        delimiter_ = *text ? *text : ',';
}
