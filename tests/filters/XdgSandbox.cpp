// Every test of this program writes its settings and files into a temporary folder.
#include "helpers/XdgSandbox.h"
