// Every test of this program keeps its settings in a temporary folder.
#include "helpers/XdgSandbox.h"
