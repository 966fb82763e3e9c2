#pragma once

#include <cstdint>
#include <memory>

struct LMDatabase;
struct LMPlaylist;
struct LMTrackLocation;

// What a database knows of a remote library it stands for, one per kind. Nothing in this system
// makes one, so every query below answers as for a database without remote libraries.
inline constexpr uint32_t kLMShRemoteLibraryLocal = 1;
inline constexpr uint32_t kLMShRemoteLibraryCloudMatched = 2;
inline constexpr uint32_t kLMShRemoteLibraryCloudPurchases = 3;

class LMShRemoteLibraryInfo {
public:
    virtual ~LMShRemoteLibraryInfo() = default;
    virtual void addTrack(LMTrackLocation* location) = 0;
    virtual void removeTrack(LMTrackLocation* location) = 0;
    virtual void forgetPlaylist(LMPlaylist* playlist) = 0;
    virtual uint32_t state() const = 0;  // 4: busy
    virtual bool isReadOnly() const = 0;
};

bool LMShRemoteLibraryKindIsCloud(uint32_t kind);
std::shared_ptr<LMShRemoteLibraryInfo> LMDatabaseCopyRemoteLibraryInfo(const LMDatabase* database, uint32_t kind,
                                                                        bool create);
std::shared_ptr<LMShRemoteLibraryInfo> LMPlaylistCopyRemoteLibraryInfo(const LMPlaylist* playlist);
bool LMDatabaseRemoteLibraryInfoCheck(const LMDatabase* database);
bool LMDatabaseIsRemoteReadOnly(const LMDatabase* database);
int LMRemoteLibraryStubZero();
