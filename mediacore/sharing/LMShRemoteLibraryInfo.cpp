#include "mediacore/sharing/LMShRemoteLibraryInfo.h"

#include "mediacore/library/LMDatabase.h"

bool LMShRemoteLibraryKindIsCloud(uint32_t kind) {
    return kind == kLMShRemoteLibraryCloudMatched || kind == kLMShRemoteLibraryCloudPurchases;
}

// Information is only ever read here, never made: `create` has nothing to build from.
std::shared_ptr<LMShRemoteLibraryInfo> LMDatabaseCopyRemoteLibraryInfo(const LMDatabase* database, uint32_t kind,
                                                                        bool) {
    if (!LMDatabaseIsValid(database) || kind < 1 || kind > 3) return nullptr;
    return database->remoteInfo[kind - 1];
}

std::shared_ptr<LMShRemoteLibraryInfo> LMPlaylistCopyRemoteLibraryInfo(const LMPlaylist*) { return nullptr; }

bool LMDatabaseRemoteLibraryInfoCheck(const LMDatabase* database) {
    for (uint32_t kind = 1; kind <= 3; ++kind) {
        auto info = LMDatabaseCopyRemoteLibraryInfo(database, kind, false);
        if (info && info->state() == 4) return true;
    }
    return false;
}

bool LMDatabaseIsRemoteReadOnly(const LMDatabase* database) {
    auto info = LMDatabaseCopyRemoteLibraryInfo(database, kLMShRemoteLibraryLocal, false);
    return info && info->isReadOnly();
}

int LMRemoteLibraryStubZero() { return 0; }
