#pragma once
// The file dialogs of the filter group import and export, which the user interface provides.
// Without them installed, the import and the export end as if the user had cancelled.

#include <string>

class FilterFileDialogs {
public:
    virtual ~FilterFileDialogs() = default;

    // The Open dialog over the main window: the file must exist, read-only files are hidden,
    // the dialog is resizable. filter: "Label|pattern|...||". False on Cancel; otherwise the
    // chosen path and the 1-based index of the chosen filter entry.
    virtual bool ChooseOpenFile(const std::string& defaultExtension, const std::string& filter, std::string& path,
                                int& filterIndex) = 0;
    // The Save dialog over the main window, proposing fileName; it asks before overwriting.
    virtual bool ChooseSaveFile(const std::string& fileName, const std::string& filter, std::string& path,
                                int& filterIndex) = 0;
};
