#include "mediacore/library/LMLibraryServices.h"

#include "mediacore/library/LMStringPool.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<LMLibraryServices*> installed{nullptr};

LMLibraryServices& builtIn() {
    static LMLibraryServices* services = new LMLibraryServices();
    return *services;
}
}  // namespace

OSStatus LMLibraryServices::stringPoolInit(LMStringPool* pool, int32_t referenceCounted) {
    if (!pool) return kLMParamErr;
    std::memset(pool, 0, sizeof *pool);
    pool->tag = kLMStringPoolTag;
    pool->referenceCounted = referenceCounted;
    return kLMNoErr;
}

LMDatabase* LMLibraryServices::contextGetMainDatabase(AppContext*) { return nullptr; }

// Without a library there is no database record to count; a null record is left alone.
OSStatus LMLibraryServices::databaseSetInUse(LMDatabase* database, bool) { return database ? kLMNoErr : kLMParamErr; }

std::string LMLibraryServices::userAgentCopy() { return {}; }

void LMSetLibraryServices(LMLibraryServices* services) { installed.store(services); }

LMLibraryServices& LMCurrentLibraryServices() {
    LMLibraryServices* services = installed.load();
    return services ? *services : builtIn();
}

OSStatus LMStringPoolInit(LMStringPool* pool, int32_t referenceCounted) {
    return LMCurrentLibraryServices().stringPoolInit(pool, referenceCounted);
}

LMDatabase* LMContextGetMainDatabase(AppContext* context) {
    return LMCurrentLibraryServices().contextGetMainDatabase(context);
}

OSStatus LMDatabaseSetInUse(LMDatabase* database, bool inUse) {
    return LMCurrentLibraryServices().databaseSetInUse(database, inUse);
}

std::string LMUserAgentCopy() { return LMCurrentLibraryServices().userAgentCopy(); }
