#pragma once
// The filter group import and export dialogs as wxFileDialog. The toolkit matches patterns with
// regard to letter case, so every letter of a pattern is widened to both cases (".fltx" also
// shows "Group.FLTX").

#include "filters/FilterFileDialogs.h"

#include <wx/string.h>

class wxWindow;

class FilterFileDialogsWx : public FilterFileDialogs {
public:
    explicit FilterFileDialogsWx(wxWindow* parent) : m_parent(parent) {}

    bool ChooseOpenFile(const std::string& defaultExtension, const std::string& filter, std::string& path,
                        int& filterIndex) override;
    bool ChooseSaveFile(const std::string& fileName, const std::string& filter, std::string& path,
                        int& filterIndex) override;

    // "Label|pattern|...||" as the toolkit's wildcard, with case-blind patterns.
    static wxString ToWildcard(const std::string& filter);

private:
    wxWindow* m_parent;
};
