#pragma once
// The user's external tools, stored in the settings ("User Tools": "Count" and one subkey
// "Tool N" per tool with "Label", "Command", "Arguments" and "Initial Directory"), and the
// tools the program adds on its first start.

#include "app/ExternalTool.h"

#include <string>
#include <vector>

// The value of "Default Tools Version" under "Framework" from which the tools are seeded.
inline constexpr int DefaultToolsVersion = 0x20110501;
// The web address of the "Event Log Online Help" tool.
inline constexpr const char* EventLogHelpAddress = "https://learn.microsoft.com/windows/win32/eventlog/event-logging";

class ExternalToolList {
public:
    void Load();
    void Save() const;

    const std::vector<ExternalTool>& GetTools() const { return tools_; }
    void SetTools(std::vector<ExternalTool> tools);
    // Adds a tool; false when the list is full.
    bool Add(ExternalTool tool);
    // The tool of a menu command (FirstCommand and up); null when there is none.
    const ExternalTool* FindByCommand(int command) const;

private:
    std::vector<ExternalTool> tools_;
};

// The folder of the vendor's tracing configuration program named by the registered command:
// the text before ` "%1"`, up to the end of its last "exe" (else "EXE"), without a leading
// quote. Used for a command read from the machine hive.
std::string ParseRegisteredCommand(const std::string& command);

// The first program on PATH (or in folder, when given) whose name begins with prefix; "" when
// there is none.
std::string FindProgram(const std::string& prefix, const std::string& folder = {});

// Adds the vendor's tracing tools that are installed.
void SeedVendorTools(ExternalToolList& tools);

// On the first start (while "Default Tools Version" is below DefaultToolsVersion) adds the
// vendor tools, "&Open Log Folder" and "Event Log Online Help", saves the list and stores the
// version, so later starts add nothing. True when it seeded.
bool SeedExternalTools(ExternalToolList& tools);
