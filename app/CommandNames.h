#pragma once
// The names of the frame's keyed commands and their prompts (the status bar's text), as the
// program's command tables give them; the Keyboard Map shows these.

#include "app/DlgHotKeys.h"

// The command's name and prompt (the prompt may be empty); an empty name for a command that
// no table names, which the map leaves out.
CommandText FrameCommandText(int id);
