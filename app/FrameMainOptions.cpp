// The Options command of the main frame.

#include "app/FrameMain.h"
#include "app/OptionsCommand.h"
#include "app/StartupRules.h"
#include "app/WizardOptions.h"
#include "controls/CListCtrlEx.h"
#include "core/PluginMgr.h"
#include "filters/FilterMgr.h"
#include "platform/Profile.h"
#include "view/ViewLogFile.h"

namespace {

// The profile section shared by the reads and writes below, so that a setting is read back from
// where it was stored.
constexpr const char* Settings = "Settings";

bool ReadYes(const char* name)
{
    return GetProfileFlag(Settings, name, true);
}

// Stores a flag as the word Yes or No, the form in which OnRefresh writes "Confirm Open Next File"
// too, so either of them may change that entry.
void WriteYes(const char* name, bool on)
{
    WriteProfileString(Settings, name, on ? "Yes" : "No");
}

} // namespace

// Takes a snapshot of the settings from the profile, the frame, the view and the filter manager.
// The records are shared objects: OnOptions gives them to the pages and copies nothing back, so an
// edit reaches ApplyOptionRecords only through the object both hold.
OptionRecords GatherOptionRecords(FrameMain& frame)
{
    OptionRecords records;
    records.general = std::make_shared<WizardOptions_PageGeneral::OptionData>();
    records.general->showSplashScreen = ReadYes("Splash Screen");
    records.general->playSplashSound = ReadYes("Splash Sound");
    records.general->confirmExit = frame.GetConfirmExit();

    records.file = std::make_shared<WizardOptions_PageFile::OptionData>();
    records.file->fileNameMask = frame.GetSeriesMask();
    records.file->confirmOpenNextFile = frame.GetConfirmOpenNextFile();

    records.edit = std::make_shared<WizardOptions_PageEdit::OptionData>();
    records.edit->selectFoundEntries = frame.GetSelectFoundEntries();

    records.view = std::make_shared<WizardOptions_PageView::OptionData>();
    records.view->multiLineToolTips = ReadYes("Tool Tips");

    records.filter = std::make_shared<WizardOptions_PageFilter::OptionData>();
    const FilterMgr& filters = FilterMgr::Instance();
    records.filter->showStats = filters.GetShowStats();
    records.filter->promptForVariables = filters.GetPromptForVariables();
    records.filter->autosaveFilters = filters.GetAutosave();

    // Without a view these fields keep the initial values of their OptionData. ApplyOptionRecords
    // skips the same fields then, so none of those values is applied.
    if (const ViewLogFile* view = frame.GetView()) {
        records.edit->wrapBookmarkSearch = view->GetWrapBookmarkSearch();
        records.view->timeColorUnit = view->GetTimeColorUnit();
        records.view->alternatingRows = view->GetAlternatingPeriod();
        records.view->showIndentation = view->GetIndenting();
        // Filled by position: the face name first, then the size in tenths.
        records.view->proportionalFont = {view->GetPropFontName(), view->GetPropFontSize()};
        records.view->fixedFont = {view->GetMonoFontName(), view->GetMonoFontSize()};
        records.filter->includeBookmarks = view->GetIncludeBookmarks();
    }
    return records;
}

// Puts the choices into the running objects and stores some of them in the profile as well. All
// five records are used without a test, so each must be set, as GatherOptionRecords does.
void ApplyOptionRecords(FrameMain& frame, const OptionRecords& records)
{
    ViewLogFile* view = frame.GetView();

    WriteYes("Splash Screen", records.general->showSplashScreen);
    WriteYes("Splash Sound", records.general->playSplashSound);
    frame.SetConfirmExit(records.general->confirmExit);
    WriteYes("Confirm Exit", records.general->confirmExit);

    frame.SetSeriesMask(records.file->fileNameMask);
    WriteProfileString(Settings, "File Series Mask", records.file->fileNameMask);
    frame.SetConfirmOpenNextFile(records.file->confirmOpenNextFile);
    WriteYes("Confirm Open Next File", records.file->confirmOpenNextFile);

    frame.SetSelectFoundEntries(records.edit->selectFoundEntries);
    WriteYes("Select Found Entries", records.edit->selectFoundEntries);
    // Stored with the view's other settings.
    if (view)
        view->SetWrapBookmarkSearch(records.edit->wrapBookmarkSearch);

    if (view) {
        view->SetTimeColorUnit(records.view->timeColorUnit);
        view->SetAlternatingPeriod(records.view->alternatingRows);
        view->SetIndenting(records.view->showIndentation);
        // The fixed font goes first, then the proportional one, each as face and tenths; a swapped
        // pair would still compile.
        view->SetFonts(records.view->fixedFont.face, records.view->fixedFont.tenths,
                       records.view->proportionalFont.face, records.view->proportionalFont.tenths);
    }
    // Stored even without a view, since the profile is where GatherOptionRecords reads it.
    WriteYes("Tool Tips", records.view->multiLineToolTips);
    if (view)
        view->SetDataTipMode(records.view->multiLineToolTips ? DataTipMultiLine : DataTipSingleLine);

    if (view)
        view->SetIncludeBookmarks(records.filter->includeBookmarks);
    // These three go to the filter manager only; nothing here writes them to the profile.
    FilterMgr& filters = FilterMgr::Instance();
    filters.SetShowStats(records.filter->showStats);
    filters.SetPromptForVariables(records.filter->promptForVariables);
    filters.SetAutosave(records.filter->autosaveFilters);
}

void FrameMain::OnOptions(wxCommandEvent&)
{
    const OptionRecords records = GatherOptionRecords(*this);
    PluginMgr& registry = PluginMgr::Instance();
    WizardOptions sheet(this, registry.GetCurrentSource(), registry.GetCurrentPluginIndex(),
                        registry.GetCurrentTypeIndex());
    sheet.General().SetData(records.general);
    sheet.File().SetData(records.file);
    sheet.Edit().SetData(records.edit);
    sheet.View().SetData(records.view);
    sheet.Filter().SetData(records.filter);
    // Any answer but OK drops the edited records. This method has written no setting yet, since
    // its writes are all in ApplyOptionRecords; the view is only repainted.
    if (sheet.ShowModal() != wxID_OK) {
        if (m_view)
            m_view->Refresh(false);
        return;
    }
    ApplyOptionRecords(*this, records);
}
