#include "core/NullLogSource.h"

NullLogSource& NullLogSource::Instance()
{
    // Never destroyed: a worker that still holds the current source at exit may ask it.
    static NullLogSource* const instance = new NullLogSource;
    return *instance;
}
