#pragma once
// What the vendor log tests share: a log written into a temporary folder and opened.

#include "helpers/QorvLogWriter.h"
#include "helpers/TempFolder.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qorvtest {

struct OpenLog {
    testhelpers::TempFolder folder;
    std::string path;
    std::unique_ptr<QORVLog> source = std::make_unique<QORVLog>();
    std::unique_ptr<QORVLogEntry> entry{static_cast<QORVLogEntry*>(source->CreateEntry())};
    std::vector<int> progress;

    // Writes the bytes, opens them and builds the index from scratch.
    explicit OpenLog(const std::string& bytes, bool build = true, const char* name = "test.qorvlog")
    {
        path = folder / name;
        testhelpers::TempFolder::Write(path, bytes);
        const char* error = source->Open(path.c_str());
        EXPECT_TRUE(error == nullptr || *error == '\0') << error;
        if (build)
            Build(false);
    }
    bool Build(bool incremental) { return source->BuildIndex(incremental, &OpenLog::Progress, this); }
    static int Progress(int percent, unsigned, void* context)
    {
        static_cast<OpenLog*>(context)->progress.push_back(percent);
        return 1;
    }
    // Reads entry i in all columns; its message text.
    std::string Text(unsigned i, int column = -1)
    {
        source->ReadEntry(i, entry.get(), column);
        return entry->GetColumnText(0);
    }
};

} // namespace qorvtest
