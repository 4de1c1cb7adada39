// The program's entry point: wxWidgets makes the one application object and runs it.
#include "app/AppVarnex.h"

wxIMPLEMENT_APP(AppVarnex);
