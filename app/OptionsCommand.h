#pragma once
// The Options command's side of the Options dialog: the five records filled from where the
// values live (the settings, the frame, the view, the filter manager), and after OK written
// back, stored and applied.

#include "app/WizardOptionsPages.h"

#include <memory>

class FrameMain;

struct OptionRecords {
    std::shared_ptr<WizardOptions_PageGeneral::OptionData> general;
    std::shared_ptr<WizardOptions_PageFile::OptionData> file;
    std::shared_ptr<WizardOptions_PageEdit::OptionData> edit;
    std::shared_ptr<WizardOptions_PageView::OptionData> view;
    std::shared_ptr<WizardOptions_PageFilter::OptionData> filter;
};

// The current values.
OptionRecords GatherOptionRecords(FrameMain& frame);
// Writes every value back to its owner, stores the settings and applies them to the view.
void ApplyOptionRecords(FrameMain& frame, const OptionRecords& records);
