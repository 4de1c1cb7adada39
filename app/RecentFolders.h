#pragma once
// The folder in which the Open and Save dialogs and the external tools start: the folder of
// the file opened last ("Recent Directory" under "Settings"), else a default folder made from
// the tracing environment's variables and today's date. Folders end in '/'.

#include <ctime>
#include <string>

// The default folder, or "" when none can be found (the reasons go to the debugger output).
// today: the local date whose dated subfolder is preferred.
std::string GetDefaultEnvDirectory(const std::tm& today);
std::string GetDefaultEnvDirectory();

// The stored recent folder (not checked), else the default folder when it exists, else "".
// With shiftDown the stored folder is ignored.
std::string GetRecentDirectory(bool shiftDown);
// The same with the Shift key's state at the moment of the call.
std::string GetRecentDirectory();

// Stores the folder of a file just opened; the default folder itself is stored as "", so the
// dated default is worked out afresh next time.
void SetRecentDirectory(const std::string& folder);
