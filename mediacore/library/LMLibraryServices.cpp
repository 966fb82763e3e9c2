#include "mediacore/library/LMLibraryServices.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMString.h"

#include <atomic>

namespace {
std::atomic<LMLibraryServices*> installed{nullptr};

LMLibraryServices& builtIn() {
    static LMLibraryServices* services = new LMLibraryServices();
    return *services;
}
}  // namespace

OSStatus LMLibraryServices::stringPoolInit(LMStringPool* pool, int32_t referenceCounted) {
    return LMStringPoolInitRecord(pool, referenceCounted ? kLMStringPoolCounted : 0);
}

LMDatabase* LMLibraryServices::contextGetMainDatabase(AppContext* context) {
    return LMContextFindMainDatabase(context);
}

OSStatus LMLibraryServices::databaseSetInUse(LMDatabase* database, bool inUse) {
    return LMDatabaseHoldInUse(database, inUse);
}

std::string LMLibraryServices::userAgentCopy() {
    LMString text;
    LMUserAgentCopy(&text);
    return text.getUTF8CString();
}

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
