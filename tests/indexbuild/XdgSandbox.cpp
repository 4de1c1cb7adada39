// Every test of this program writes its streams into a temporary folder.
#include "helpers/XdgSandbox.h"
