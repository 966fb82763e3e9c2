#pragma once

#include "mediacore/runtime/LMTypes.h"

#include "platform/base/Value.h"

#include <cstdint>
#include <string>

struct AppContext;
struct LMDatabase;
struct LMStringPool;
struct LMContentRating;
struct LMPhotoLibrary;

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
    // The main entry of the built-in database plug-in, which provides the main library and the
    // box's own source (LMDatabasePlugin.h).
    virtual OSStatus databasePluginMain(LMFourCharCode message, void* block, void* refcon);
    // Content ratings: a "system|label|rank|..." text parsed into its parts (every output
    // cleared first; a missing text leaves them so); the movie and TV tables; the default system
    // (1); a system by name, ASCII case ignored (1, a movie system, when unknown).
    // Built-in: the tables of LMContentRatings.cpp.
    virtual void contentRatingParse(const char* text, int32_t* systemID, int32_t* kind, int32_t* rank,
                                    pf::Value* label);
    virtual const LMContentRating* ratingGetMovieRatings(int32_t* count);
    virtual const LMContentRating* ratingGetTVRatings(int32_t* count);
    virtual int32_t ratingGetDefaultSystem();
    virtual int32_t ratingSystemFromName(const char* name, int32_t* kind);
    // Closes every plug-in source of the context. Built-in: there are none.
    virtual void contextCloseAllSources(AppContext* context);
    // Parses photo-database bytes (a data value) into a new photo library: -50 without data or
    // output, -108 when memory is short, else the parse's status (no library on failure).
    // Built-in: the parser of LMPhotoDatabase.cpp.
    virtual OSStatus photoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out);
    // Frees a library made by photoLibraryCreateFromData.
    virtual void photoLibraryDispose(LMPhotoLibrary* library);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void LMSetLibraryServices(LMLibraryServices* services);
LMLibraryServices& LMCurrentLibraryServices();

OSStatus LMStringPoolInit(LMStringPool* pool, int32_t referenceCounted);
LMDatabase* LMContextGetMainDatabase(AppContext* context);
OSStatus LMDatabaseSetInUse(LMDatabase* database, bool inUse);
std::string LMUserAgentCopy();
OSStatus LMDatabasePluginMain(LMFourCharCode message, void* block, void* refcon);
void LMContentRatingParse(const char* text, int32_t* systemID, int32_t* kind, int32_t* rank, pf::Value* label);
const LMContentRating* LMRatingGetMovieRatings(int32_t* count);
const LMContentRating* LMRatingGetTVRatings(int32_t* count);
int32_t LMRatingGetDefaultSystem();
int32_t LMRatingSystemFromName(const char* name, int32_t* kind);
OSStatus LMPhotoLibraryCreateFromData(const pf::Value& data, LMPhotoLibrary** out);
void LMPhotoLibraryDispose(LMPhotoLibrary* library);
void LMContextCloseAllSources(AppContext* context);
