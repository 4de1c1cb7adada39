#pragma once
// The application's own commands: Open File and Open Source, Save Selection As, the recent
// files, About, the change log, Hot Keys, the file associations and the product's web page.
// The program's application object passes them here; tests call them directly.

#include <string>
#include <vector>

class FrameMain;
class wxCommandEvent;
class wxUpdateUIEvent;

// The product's web page (command 33031).
inline constexpr const char* kProductWebAddress = "https://varnex.example.org/";

// The formats of Save Selection As whose writers the view has (1 CSV, 2 XML, 3 HTML, 4 RTF,
// 5 text).
std::vector<int> SelectionFormatsWithWriters();

class AppCommands {
public:
    explicit AppCommands(FrameMain* frame) : frame_(frame) {}

    // Dispatches one of the application's commands; false for any other command.
    bool HandleCommand(int id);
    // Enables the recent-file entries; false for any other command.
    bool HandleUpdate(wxUpdateUIEvent& event);

    // The Open dialog; on OK the frame opens the file with the dialog's 1-based filter entry.
    void OnFileOpen();
    // What the Open dialog does with its answer.
    void OpenChosenFile(const std::string& path, int filterEntry);
    // The Save dialog; on OK the frame writes the selection in the chosen entry's format.
    void OnSaveSelectionAs();
    // The name the Save dialog proposes: the source's path without its file name's extension.
    std::string DefaultSaveName() const;
    void OnOpenRecentFile(int id);
    void OnAbout();
    void OnChangeLog();
    void OnHotKeys();
    void OnFileAssociations();
    void OnVisitWebSite();

private:
    FrameMain* frame_;
};
