// Every test of this program writes its settings and streams into a temporary folder.
#include "helpers/XdgSandbox.h"
