// Applying filters from the Filter Settings pane: Find All, Toggle Filter, filter number n,
// the quick filter and clearing; the key and text of the selected or ticked filters; the
// user variables prompt.

#include "app/FilterApplyRules.h"
#include "app/FilterDialogs.h"
#include "app/FilterListModel.h"
#include "app/PaneFilters.h"

#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/TextConversion.h"
#include "core/ThreadBuildIndex.h"
#include "filterlang/CompileAst.h"
#include "filters/ResultSet.h"
#include "view/ViewHost.h"
#include "view/ViewLogFile.h"

void PaneFilters::GetSelectedFilter(std::string& key, std::string& text, bool tick)
{
    key.clear();
    text.clear();
    StoreEditorText(-1);
    if (!m_shown) {
        key = filterapply::QuickFilterKey;
        text = filterapply::WithLineFeed(m_quickText);
        return;
    }
    FilterMgr::FilterExpressionInfo* selected = m_shown;
    const int selectedRow = m_model->RowOfFilter(selected);
    for (int row = 0; tick && row < GetRowCount(); ++row)
        SetRowChecked(row, row == selectedRow);
    key = selected->label;
    text = filterapply::WithLineFeed(selected->text);
}

void PaneFilters::GetCheckedFilters(std::string& key, std::string& text)
{
    StoreEditorText(-1);
    std::vector<std::pair<std::string, std::string>> checked;
    for (int row = 0; row < GetRowCount(); ++row) {
        FilterMgr::FilterExpressionInfo* filter = RowFilter(row);
        if (filter && IsRowChecked(row))
            checked.emplace_back(filter->label, filter->text);
    }
    std::tie(key, text) = filterapply::CombineChecked(checked);
}

void PaneFilters::CheckOnlyFilter(const std::shared_ptr<FilterMgr::FilterExpressionInfo>& filter)
{
    StoreEditorText(-1);
    for (int row = 0; row < GetRowCount(); ++row)
        SetRowChecked(row, filter && RowFilter(row) == filter.get());
}

void PaneFilters::UncheckAllFilters()
{
    for (int row = 0; row < GetRowCount(); ++row)
        if (IsRowChecked(row))
            SetRowChecked(row, false);
}

void PaneFilters::CollectVariableValues(std::map<std::string, std::string>& out, const std::string& text)
{
    std::set<std::string> names;
    bel::CollectVariableNames(text, names);
    if (names.empty())
        return;
    for (long row = 0; row < m_variables->GetItemCount(); ++row) {
        const std::string name = ToUtf8(m_variables->GetItemText(row, 0));
        if (names.count(name))
            out[name] = ToUtf8(m_variables->GetItemText(row, 1));
    }
}

bool PaneFilters::PromptForVariables(const std::string& text)
{
    std::map<std::string, std::string> values;
    CollectVariableValues(values, text);
    if (values.empty())
        return true;
    DlgUserVariables dialog(this, &values);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    if (!values.empty()) {
        FilterMgr& filters = FilterMgr::Instance();
        FilterMgr::UserVariables all = filters.GetUserVariables();
        for (const auto& [name, value] : values)
            all[name] = value;
        filters.ReplaceVariableValues(all);
        RefreshVariables(filters);
        filters.SaveVariableValues();
    }
    return true;
}

void PaneFilters::StartFilter(const std::string& key, const std::string& text, bool promptWhenComputing)
{
    FilterMgr& filters = FilterMgr::Instance();
    const std::shared_ptr<ResultSet> cached = filters.FindResultSet(key);
    const bool reuse = filterapply::CanReuse(cached != nullptr, cached ? cached->GetExpressionText() : std::string(),
                                             text, filters.VariablesChanged());
    if (!reuse && promptWhenComputing && !PromptForVariables(text))
        return;
    if (!m_view)
        return;
    LogSource* source = m_view->GetSource();
    // The view is told only once a run started: a filter that fails to apply changes nothing,
    // neither the rows nor what the view aims at, nor the title.
    const ViewState::Rows before = m_view->BeforeFilter();
    if (reuse) {
        filters.SetCurrentFilter(key);
        // The last entry may have been written again in place since the set examined it.
        filters.LastEntryMatchesOtherwise(source,
                                          [this](std::uint32_t entry) { return m_view->JoinsFilterResult(entry); });
        if (m_host)
            m_host->UpdateTitle(true);
        const std::size_t size = cached->Size();
        const long count = size > ViewLogFile::MaxDisplayEntry ? long(ViewLogFile::MaxItemCount) : long(size);
        m_view->SetItemCountEx(count, ListCountNoScroll | ListCountNoInvalidateAll);
        filters.ResumeFilter(source, m_sink, m_view, m_view->GetRangeBegin(), m_view->GetRangeLast(),
                             m_view->BuildToFollow());
        // After the resume, which may have cut the result to the range.
        m_view->OnFilterStarted(before);
        return;
    }
    // An expression that does not compile starts nothing and leaves the rows as they are.
    const unsigned run = filters.GetRunId();
    // Applied while the log is indexed, the run goes on over what the build adds.
    filters.ApplyFilter(key, text, source, m_sink, m_view, m_view->GetRangeBegin(), m_view->GetRangeLast(),
                        m_view->BuildToFollow());
    if (filters.GetRunId() == run)
        return;
    m_view->OnFilterStarted(before);
    if (m_host)
        m_host->UpdateTitle(true);
}

void PaneFilters::ApplyWithPrompts(const std::string& key, const std::string& text, bool forcePrompt)
{
    const int setting = FilterMgr::Instance().GetPromptForVariables();
    if (filterapply::PromptBeforeCache(setting, forcePrompt) && !PromptForVariables(text))
        return;
    StartFilter(key, text, filterapply::PromptWhenComputing(setting, forcePrompt));
}

bool PaneFilters::Compiles(const std::string& key, const std::string& text)
{
    FilterMgr& filters = FilterMgr::Instance();
    const std::shared_ptr<ResultSet> cached = filters.FindResultSet(key);
    if (filterapply::CanReuse(cached != nullptr, cached ? cached->GetExpressionText() : std::string(), text,
                              filters.VariablesChanged()))
        return true;
    return filters.CheckExpression(text, m_view ? m_view->GetSource() : nullptr);
}

void PaneFilters::OnFindAll()
{
    // A filter that does not compile shows its errors and changes nothing: the filter that is
    // on stays, with its rows and its ticks.
    StoreEditorText(-1);
    if (m_shown ? !Compiles(m_shown->label, filterapply::WithLineFeed(m_shown->text))
                : !Compiles(filterapply::QuickFilterKey, filterapply::WithLineFeed(m_quickText)))
        return;
    FilterMgr::Instance().StopPipeline();
    std::string key;
    std::string text;
    GetSelectedFilter(key, text);
    ApplyWithPrompts(key, text, false);
}

void PaneFilters::ToggleFilter(bool forcePrompt)
{
    FilterMgr& filters = FilterMgr::Instance();
    if (filters.GetCurrentResultSet()) {
        ClearFilter();
        return;
    }
    std::string key;
    std::string text;
    GetCheckedFilters(key, text);
    if (key.empty()) {
        // The filter the editor shows is ticked only once it compiles: one that does not changes
        // nothing, as from the Filters menu.
        GetSelectedFilter(key, text, false);
        if (m_shown && !filterapply::IsOnlyOwnComment(key, text) && !Compiles(key, text))
            return;
        GetSelectedFilter(key, text);
        if (filterapply::IsOnlyOwnComment(key, text)) {
            EditExpression();
            return;
        }
    }
    ApplyWithPrompts(key, text, forcePrompt);
}

void PaneFilters::OnSelectFilter(int n)
{
    FilterMgr& filters = FilterMgr::Instance();
    const std::shared_ptr<FilterMgr::FilterExpressionInfo> filter = filters.FindFilterByNumber(n);
    // The editor's text is the filter's before it is checked; one that does not compile changes
    // nothing.
    StoreEditorText(-1);
    if (filter && !Compiles(filter->label, filterapply::WithLineFeed(filter->text)))
        return;
    filters.StopPipeline();
    CheckOnlyFilter(filter);
    // A number that no filter has clears the boxes and applies nothing.
    if (!filter)
        return;
    ApplyWithPrompts(filter->label, filterapply::WithLineFeed(filter->text), false);
}

void PaneFilters::ApplyQuickFilter(const std::wstring& text)
{
    if (text.empty())
        return;
    if (!Compiles(filterapply::QuickFilterKey, filterapply::WithLineFeed(WideToUtf8(text))))
        return;
    UncheckAllFilters();
    SelectRow(-1);
    m_quickText = WideToUtf8(text);
    ShowInEditor(m_quickText);
    OnFindAll();
}

void PaneFilters::ReapplyFilter(const std::string& key, const std::string& text)
{
    StartFilter(key, text, false);
}

void PaneFilters::ClearFilter()
{
    FilterMgr& filters = FilterMgr::Instance();
    // Also a filter that waits for a build to end to run again stays off.
    if (m_view)
        m_view->FilterSwitchedOff();
    if (!filters.GetCurrentResultSet())
        return;
    const ViewLogFile::KeptWithoutFilter kept =
        m_view ? m_view->RowsToKeepWithoutFilter() : ViewLogFile::KeptWithoutFilter{};
    filters.StopPipeline();
    filters.ClearCurrentResultSet();
    if (m_view)
        m_view->OnFilterCleared(kept);
    if (m_host)
        m_host->UpdateTitle(false);
}
