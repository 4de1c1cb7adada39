#pragma once
// User tools of the Tools menu: a label, a program (or a document, folder or web address), an
// argument template and an initial folder, in which macros stand for facts about the open log
// and the selected entries. A tool starts its program with an argument vector, never through
// a shell: the template is split into words once and the macros are expanded inside each
// word, so a path with blanks or quotes stays one argument and can never add one.

#include <string>
#include <string_view>
#include <vector>

// The values of the macros for one invocation.
struct ToolMacroValues {
    std::string file;           // %(File): the source's path
    std::string fileName;       // %(FileName): the path after its last separator
    std::string path;           // %(Path): the path before it (else the recent folder)
    std::string extension;      // %(Extension): the file name after its last '.'
    std::string firstTimeStamp; // %(FirstTimeStamp), %(LastTimeStamp): "" without selection
    std::string lastTimeStamp;
    std::string firstEntryNbr; // %(FirstEntryNbr), %(LastEntryNbr): "0" without selection
    std::string lastEntryNbr;
};

// The values for a source path; recentFolder stands in for an empty folder.
ToolMacroValues MakeToolMacroValues(const std::string& sourcePath, const std::string& recentFolder,
                                    const std::string& firstTimeStamp, const std::string& lastTimeStamp,
                                    unsigned firstEntry, unsigned lastEntry);

// Replaces every macro, with and without parentheses, macro by macro in a fixed order; an
// inserted value is never searched again for the macro that produced it.
std::string ExpandToolMacros(std::string text, const ToolMacroValues& values);
// Replaces "%Path" and "%(Path)" only.
std::string ExpandPathMacro(std::string text, const std::string& folder);

// One word of an argument template: its text and whether any part of it was quoted.
struct ToolWord {
    std::string text;
    bool quoted = false;
};
// Splits at blanks and tabs outside double quotes; the quotes themselves are dropped.
std::vector<ToolWord> SplitToolArguments(std::string_view text);

// What starting a tool amounts to.
struct ToolLaunch {
    // The program to run (found on PATH when it names no folder); "xdg-open" for a document,
    // folder or web address, which goes to the desktop's default application.
    std::string program;
    // The full argument vector, the program's name first.
    std::vector<std::string> argv;
    std::string directory;
    // The texts the error and exit-code boxes show.
    std::string commandText;
    std::string argumentText;
};

class ExternalTool {
public:
    // Tool commands of the Tools menu (twelve tools at most).
    static constexpr int FirstCommand = 113;
    static constexpr int LastCommand = 124;
    static constexpr int MaxTools = LastCommand - FirstCommand + 1;
    // Milliseconds the tool is watched for an early exit with an error code.
    static constexpr int ExitWatchMs = 500;

    ExternalTool() = default;
    ExternalTool(std::string label, std::string command, std::string arguments = {}, std::string initialDirectory = {})
        : label(std::move(label)), command(std::move(command)), arguments(std::move(arguments)),
          initialDirectory(std::move(initialDirectory))
    {
    }

    // How the tool would start with these values.
    ToolLaunch Prepare(const ToolMacroValues& values) const;
    // Starts the tool; false when its command is empty or it could not be started (an error
    // box says which). A tool that ends within exitWatchMs with a non-zero code gets a warning
    // box; true all the same.
    bool Invoke(const ToolMacroValues& values, int exitWatchMs = ExitWatchMs) const;

    bool operator==(const ExternalTool&) const = default;

    std::string label;
    std::string command;
    std::string arguments;
    std::string initialDirectory;
};
