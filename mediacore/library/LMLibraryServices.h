#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>

struct LMStringPool;

// What the runtime asks of the library database. The library installs its own services when it
// starts; until then the built-in ones answer.
class LMLibraryServices {
public:
    virtual ~LMLibraryServices() = default;
    // Makes `pool` an empty string pool; `referenceCounted` is stored in it.
    virtual OSStatus stringPoolInit(LMStringPool* pool, int32_t referenceCounted);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetLibraryServices(LMLibraryServices* services);
LMLibraryServices& LMCurrentLibraryServices();

OSStatus LMStringPoolInit(LMStringPool* pool, int32_t referenceCounted);
