#pragma once
// While it lives, a restored window waits for the window manager to frame and size it as long
// as a test waits for anything: a busy machine makes the window manager slow, not absent, and
// a placement given up after the program's few seconds would fail the test.

#include "controls/WindowPlacement.h"
#include "ui/UiTest.h"

namespace testhelpers {

class PatientPlacement {
public:
    PatientPlacement() : before_(WindowPlacement::SetPlacementWait(uitest::HangGuardMilliseconds)) {}
    ~PatientPlacement() { WindowPlacement::SetPlacementWait(before_); }
    PatientPlacement(const PatientPlacement&) = delete;
    PatientPlacement& operator=(const PatientPlacement&) = delete;

private:
    int before_;
};

} // namespace testhelpers
