#pragma once
// Helpers of the app tests: settings sections removed, message boxes recorded.

#include "core/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <string>
#include <vector>

namespace apptest {

// Removes a section of the application's settings with everything in it.
inline void ClearSection(const std::string& section)
{
    if (RegistryKey key = RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath(""), true))
        key.DeleteSubKey(section);
}

// Records every message box shown while it lives and answers with a fixed button.
class MessageBoxes {
public:
    struct Box {
        std::string text;
        unsigned style;
    };
    explicit MessageBoxes(int answer = IDOK) : answer_(answer)
    {
        old_ = SetMessageBoxHandler([this](const std::string& text, unsigned style) {
            boxes.push_back({text, style});
            return answer_;
        });
    }
    ~MessageBoxes() { SetMessageBoxHandler(old_); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    void SetAnswer(int answer) { answer_ = answer; }
    std::vector<Box> boxes;

private:
    int answer_;
    MessageBoxHandler old_;
};

} // namespace apptest
