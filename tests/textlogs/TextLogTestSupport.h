#pragma once
// What the text-log tests share: a documents folder of their own, profiles made in one line,
// and the boxes shown or posted meanwhile.

#include "core/MessageBox.h"
#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"
#include "textlogs/TextLogProfile.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace textlogtest {

// A home folder (and so a documents folder) of the test's own.
struct DocumentsSandbox {
    testhelpers::TempFolder home;
    ScopedEnv homeEnv{"HOME", home.Path()};
    ScopedEnv configEnv{"XDG_CONFIG_HOME", home / "config"};
};

struct Field {
    const char* name;
    const char* method;
    // The method's parameter: delimiter, width, format, base or pattern; "" keeps the default.
    std::string parameter = "";
    bool exclude = false;
    std::string outputFormat = "";
};

inline TextLogProfile::FieldData MakeField(const Field& f)
{
    TextLogProfile::FieldData field;
    field.name = f.name;
    field.parsingMethod = f.method;
    field.outputExclude = f.exclude;
    field.outputFormat = f.outputFormat;
    const std::string method = f.method;
    if (method == "Delimited")
        field.parsingDelimiter = f.parameter;
    else if (method == "Fixed Width")
        field.parsingWidth = std::stoi(f.parameter);
    else if (method == "Integer")
        field.parsingBase = f.parameter.empty() ? 0 : std::stoi(f.parameter);
    else if (!f.parameter.empty())
        field.parsingFormat = f.parameter;
    return field;
}

inline TextLogProfile MakeProfile(const std::vector<Field>& fields, int lineEndings = 2)
{
    TextLogProfile profile;
    profile.logSourceName = "Test Profile";
    profile.extension = "log";
    profile.textLineEndings = lineEndings;
    for (const Field& f : fields)
        profile.fields.push_back(MakeField(f));
    return profile;
}

// Records every box shown or posted while it lives.
class BoxRecorder {
public:
    BoxRecorder()
    {
        previous_ = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            Add(text);
            return IDOK;
        });
        previousPosted_ = SetPostedMessageBoxHandler([this](const std::string& text, unsigned) { Add(text); });
    }
    ~BoxRecorder()
    {
        SetMessageBoxHandler(std::move(previous_));
        SetPostedMessageBoxHandler(std::move(previousPosted_));
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> guard(lock_);
        return texts_;
    }

private:
    void Add(const std::string& text)
    {
        std::lock_guard<std::mutex> guard(lock_);
        texts_.push_back(text);
    }

    std::mutex lock_;
    std::vector<std::string> texts_;
    MessageBoxHandler previous_;
    PostedMessageBoxHandler previousPosted_;
};

} // namespace textlogtest
