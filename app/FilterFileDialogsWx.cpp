/*
 * Shows the toolkit's open and save dialogs and translates between its conventions and those of
 * the FilterFileDialogs interface. The filter list goes through ToWildcard on the way in; the
 * chosen path comes back as UTF-8 with the filter's index.
 */
#include "app/FilterFileDialogsWx.h"

#include "controls/UiText.h"

#include <wx/filedlg.h>

#include <cctype>
#include <vector>

// Splits at "|", drops empty parts at the end and rewrites the patterns: "Groups|*.fltx||" becomes
// "Groups|*.[fF][lL][tT][xX]".
wxString FilterFileDialogsWx::ToWildcard(const std::string& filter)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : filter) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    // The text after the last "|" has no separator to push it, so it is added here.
    parts.push_back(part);
    // The list ends with an empty label and pattern.
    while (!parts.empty() && parts.back().empty())
        parts.pop_back();
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += '|';
        // Even parts are labels the user reads and stay as they are; odd parts are patterns.
        if (i % 2 == 0) {
            out += parts[i];
            continue;
        }
        for (char c : parts[i]) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (std::isalpha(u)) {
                out += '[';
                out += char(std::tolower(u));
                out += char(std::toupper(u));
                out += ']';
            } else {
                out += c;
            }
        }
    }
    return ToWxString(out);
}

bool FilterFileDialogsWx::ChooseOpenFile(const std::string&, const std::string& filter, std::string& path,
                                         int& filterIndex)
{
    wxFileDialog dialog(m_parent, wxFileSelectorPromptStr, wxEmptyString, wxEmptyString, ToWildcard(filter),
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = ToUtf8(dialog.GetPath());
    // wxFileDialog counts filters from 0 and the caller gets a count from 1. On cancel, path and
    // filterIndex keep their old values.
    filterIndex = dialog.GetFilterIndex() + 1;
    return true;
}

bool FilterFileDialogsWx::ChooseSaveFile(const std::string& fileName, const std::string& filter, std::string& path,
                                         int& filterIndex)
{
    wxFileDialog dialog(m_parent, wxFileSelectorPromptStr, wxEmptyString, ToWxString(fileName), ToWildcard(filter),
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = ToUtf8(dialog.GetPath());
    filterIndex = dialog.GetFilterIndex() + 1;
    return true;
}
