#pragma once
// Every file source that builds an index, with the bytes of its logs, for the tests of the
// index builds; and the fixture they run in (a documents folder of their own holding the
// regular-expression profile these logs fit).

#include "core/LogSource.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "textlogs/TextLogProfile.h"
#include "textlogs/TextLogTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace indexbuild {

struct Case {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<LogSource>()> make;
    // The whole log whose entries carry these messages, one entry each, in order. A message of
    // letters and digits fits every source; a log of more entries begins with the bytes of one
    // of fewer.
    std::function<std::string(const std::vector<std::string>& messages)> log;
    // The message entry n carries in the logs of the tests.
    std::function<std::string(int n)> message;
    // Bytes that may follow a log of count entries and are no entry yet (a line still being
    // written, say), and the bytes after them that make one entry more; null for the sources
    // whose every byte belongs to an entry.
    std::function<std::pair<std::string, std::string>(const Case& c, int count)> unfinished;
};

// The field profile the field log of the cases reads.
TextLogProfile FieldProfile();

// The cases; the field log's reads the profile given, which must outlive them.
std::vector<Case> Cases(const TextLogProfile& profile);

// The messages of the entries first .. first + count - 1.
std::vector<std::string> Messages(const Case& c, int first, int count);
// The log of count entries with their usual messages.
std::string Log(const Case& c, int count);
// The bytes of entries first .. first + count - 1 as they follow those before them.
std::string Entries(const Case& c, int first, int count);

// The log of count entries written and opened by a source of its case; null when it does not
// open.
std::unique_ptr<LogSource> OpenWritten(const Case& c, testhelpers::LogFileWriter& writer, int count);

// A fresh source of the case that opens the file at path and builds its index from nothing:
// its entry count, or -1 when it does not open or build.
int FreshCount(const Case& c, const std::string& path);

class FileSourceTest : public ::testing::Test {
protected:
    void SetUp() override;

    textlogtest::DocumentsSandbox sandbox;
    testhelpers::TempFolder folder;
};

} // namespace indexbuild
