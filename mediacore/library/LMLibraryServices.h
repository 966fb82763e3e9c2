#pragma once

#include "mediacore/runtime/LMTypes.h"

#include <cstdint>
#include <string>

struct AppContext;
struct LMDatabase;
struct LMStringPool;

// What the runtime asks of the library database. The library installs its own services when it
// starts; until then the built-in ones answer.
class LMLibraryServices {
public:
    virtual ~LMLibraryServices() = default;
    // Makes `pool` an empty string pool; `referenceCounted` is stored in it.
    virtual OSStatus stringPoolInit(LMStringPool* pool, int32_t referenceCounted);
    // The context's main library database, or null when there is none (none without a library).
    virtual LMDatabase* contextGetMainDatabase(AppContext* context);
    // Counts one user more (`inUse`) or less; the first opens the database, the last closes it.
    virtual OSStatus databaseSetInUse(LMDatabase* database, bool inUse);
    // The client's user-agent text given when the library context was created (cached until
    // LMUserAgentReleaseCaches); empty until then.
    virtual std::string userAgentCopy();
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetLibraryServices(LMLibraryServices* services);
LMLibraryServices& LMCurrentLibraryServices();

OSStatus LMStringPoolInit(LMStringPool* pool, int32_t referenceCounted);
LMDatabase* LMContextGetMainDatabase(AppContext* context);
OSStatus LMDatabaseSetInUse(LMDatabase* database, bool inUse);
std::string LMUserAgentCopy();
