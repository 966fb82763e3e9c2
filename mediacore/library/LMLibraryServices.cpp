/*
 * Sends library requests to a replaceable services object. The free functions at the end ask
 * LMCurrentLibraryServices for the object on each call and forward to its virtual method, so a
 * newly installed object takes effect with the next call. While none is installed, a built-in
 * LMLibraryServices answers, and its methods here pass the work on to the database code.
 */
#include "mediacore/library/LMLibraryServices.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMDatabasePlugin.h"
#include "mediacore/library/LMDatabaseUse.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMStringPool.h"
#include "mediacore/runtime/LMString.h"

#include <atomic>

namespace {
// Not owned. Null selects the built-in services, and storing a new pointer does not wait for calls
// still running on the old object.
std::atomic<LMLibraryServices*> installed{nullptr};

// Made on first use and never deleted, so it still answers calls made while static objects are
// destroyed at exit.
LMLibraryServices& builtIn() {
    static LMLibraryServices* services = new LMLibraryServices();
    return *services;
}
}  // namespace

OSStatus LMLibraryServices::stringPoolInit(LMStringPool* pool, int32_t referenceCounted) {
    // Every nonzero value gives the same flag: 1 and 5 both pass kLMStringPoolCounted.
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
    // This is the overload that takes an LMString; the one without arguments would come back here
    // through the services.
    LMUserAgentCopy(&text);
    return text.getUTF8CString();
}

OSStatus LMLibraryServices::databasePluginMain(LMFourCharCode message, void* block, void* refcon) {
    return LMDatabasePluginMainEntry(message, block, refcon);
}

void LMLibraryServices::contextCloseAllSources(AppContext*) {}

void LMSetLibraryServices(LMLibraryServices* services) { installed.store(services); }

LMLibraryServices& LMCurrentLibraryServices() {
    // Loaded once, so the pointer tested is the pointer used even if another thread installs
    // services in between.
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

OSStatus LMDatabasePluginMain(LMFourCharCode message, void* block, void* refcon) {
    return LMCurrentLibraryServices().databasePluginMain(message, block, refcon);
}

void LMContentRatingParse(const char* text, int32_t* systemID, int32_t* kind, int32_t* rank, pf::Value* label) {
    LMCurrentLibraryServices().contentRatingParse(text, systemID, kind, rank, label);
}

const LMContentRating* LMRatingGetMovieRatings(int32_t* count) {
    return LMCurrentLibraryServices().ratingGetMovieRatings(count);
}

const LMContentRating* LMRatingGetTVRatings(int32_t* count) { return LMCurrentLibraryServices().ratingGetTVRatings(count); }

int32_t LMRatingGetDefaultSystem() { return LMCurrentLibraryServices().ratingGetDefaultSystem(); }

int32_t LMRatingSystemFromName(const char* name, int32_t* kind) {
    return LMCurrentLibraryServices().ratingSystemFromName(name, kind);
}

OSStatus LMPhotoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out) {
    return LMCurrentLibraryServices().photoLibraryCreateFromData(data, out);
}

void LMPhotoLibraryDispose(LMPhotoLibrary* library) {
    // Null stops here and does not reach an installed override.
    if (library) LMCurrentLibraryServices().photoLibraryDispose(library);
}

void LMContextCloseAllSources(AppContext* context) { LMCurrentLibraryServices().contextCloseAllSources(context); }
