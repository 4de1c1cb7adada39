#pragma once
// WizardOptions: the "Options" dialog. A tree on the left with the categories "Settings"
// (General, File, Edit, View, Filter) and "Log Sources" (one page per source type that has
// options, by plural name in byte order; of two types with one plural name the one met last in
// the registry's order), the selected page on the right; OK and Cancel, no Apply.
//
// OK runs the OK of every page that was shown: the fixed pages fill their records, the
// per-type pages write every option of their type to the per-type option store and give the
// open source its values at once. Cancel writes nothing. The sources made for the per-type
// pages go back to their plug-ins with the dialog; the open source is never destroyed here.

#include "app/WizardOptionsPages.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class LogSource;
class VarnexPlugin;
class wxBookCtrlEvent;
class wxTreebook;

// One page of a source type's options: one row per option of its source, in option order.
class WizardOptions_PageLogSource : public OptionsPage {
public:
    // Takes the source (with its type's stored options already loaded). A source that is not
    // the open one goes back to the plug-in with the page.
    WizardOptions_PageLogSource(wxWindow* parent, const wxString& caption, LogSource* source, VarnexPlugin* plugin,
                                int pluginIndex, int typeIndex, bool isOpenSource);
    ~WizardOptions_PageLogSource() override;

    LogSource* GetSource() const { return source_; }
    int GetPluginIndex() const { return pluginIndex_; }
    int GetTypeIndex() const { return typeIndex_; }
    bool IsOpenSource() const { return isOpenSource_; }

protected:
    void AddRows() override;
    void OnOK() override;

private:
    LogSource* source_;
    VarnexPlugin* plugin_;
    int pluginIndex_;
    int typeIndex_;
    bool isOpenSource_;
    // The rows in option order, with the text each had when it was made.
    std::vector<wxPGProperty*> rows_;
    std::vector<wxString> initialTexts_;
};

class WizardOptions : public wxDialog {
public:
    // The width of the tree.
    static constexpr int NavigationWidth = 200;

    // openSource with its plug-in and type index: the source now open (the null source and -1
    // when none is).
    WizardOptions(wxWindow* parent, LogSource* openSource, int pluginIndex, int typeIndex);

    WizardOptions_PageGeneral& General() { return *general_; }
    WizardOptions_PageFile& File() { return *file_; }
    WizardOptions_PageEdit& Edit() { return *edit_; }
    WizardOptions_PageView& View() { return *view_; }
    WizardOptions_PageFilter& Filter() { return *filter_; }
    // The per-type pages, in tree order.
    const std::vector<WizardOptions_PageLogSource*>& GetSourcePages() const { return sourcePages_; }
    wxTreebook* GetBook() const { return book_; }
    // The page shown now.
    OptionsPage* GetShownPage() const;
    // Selects the tree item with the text (a page or a category), as a click on it would.
    bool SelectItem(const wxString& text);

private:
    void AddSourcePages(LogSource* openSource, int openPlugin, int openType);
    void OnInitDialog(wxInitDialogEvent& event);
    void OnPageChanging(wxBookCtrlEvent& event);
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnOk(wxCommandEvent& event);

    wxTreebook* book_ = nullptr;
    WizardOptions_PageGeneral* general_ = nullptr;
    WizardOptions_PageFile* file_ = nullptr;
    WizardOptions_PageEdit* edit_ = nullptr;
    WizardOptions_PageView* view_ = nullptr;
    WizardOptions_PageFilter* filter_ = nullptr;
    std::vector<WizardOptions_PageLogSource*> sourcePages_;
};
