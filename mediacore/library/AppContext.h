#pragma once

#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMQueue.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct LMDatabase;
struct LMHandleRecord;

// Sizes of the preference blocks kept in the library context.
inline constexpr size_t kLMUserPreferencesSize = 68600;
inline constexpr size_t kLMMachinePreferencesSize = 4820;
inline constexpr size_t kLMPairingPreferencesSize = 516;
inline constexpr size_t kLMTapdeckPreferencesSize = 30884;
inline constexpr size_t kLMMachineRuntimeStateSize = 46;
inline constexpr size_t kLMLibrarySettingsSize = 4816;

// The library's settings block: not a stored blob; made with the preferences, owned by the
// context.
struct LMLibrarySettings {
    uint8_t bytes[kLMLibrarySettingsSize];
    pf::Value object;  // released by LMLibrarySettingsDispose
    void* memory;  // freed by LMLibrarySettingsDispose
};

// One entry of the sort-prefix table: at most 64 UTF-16 units.
inline constexpr int kLMSortPrefixMaxLength = 64;
struct LMSortPrefix {
    uint16_t length;
    UniChar characters[kLMSortPrefixMaxLength];
};

// Weights of the smart shuffle, each 0.0 to 1.0.
struct LMSmartShuffleOptions {
    uint32_t flags;  // 0x2: group by the grouping text
    uint32_t criteriaMask;  // 0x1 genre, 0x2 artist, 0x4 album
    double genreWeight;
    double artistWeight;
    double albumWeight;
};

struct LMDeferredRequest;

// The library context: one per process, zero-filled when allocated (LMContext.h). The preference
// blocks hold their stored (big-endian) form, and their fields are read and written through the
// accessors of LMPreferences.h. Everything here is used on the media core's main context only,
// except the two locked queues.
struct AppContext {
    // Life cycle.
    uint8_t allocated;
    uint8_t valid;
    uint8_t initialised;  // set once every service runs

    // Databases, in publication order; the main library is cached.
    LMDatabase* firstDatabase;
    LMDatabase* mainDatabase;
    // Context-wide broadcasts, and the receiver that follows the databases' own.
    LMMessageSenderRecord sender;
    LMMessageReceiverRecord receiver;
    // Stamped into every changed playlist, entry and track.
    int32_t libraryRevision;
    // Copied into a database at creation and at every in-use acquisition.
    uint32_t activityCounter;
    // Set when location states wait for the idle pass to move on.
    uint8_t locationStatesPending;

    // Points at userPreferences once the context is created.
    uint8_t* preferenceBlock;
    // The user preferences' playlist hide flags (nonzero: hidden while empty, always in the main
    // library), in kLMPlaylistHideFlag order.
    uint8_t playlistHideFlags[8];
    uint8_t libraryShown;
    uint8_t hideSpecialKind10;
    uint8_t hideRadioDatabase;
    // Nonzero: disabled tracks count as enabled.
    uint8_t disabledTracksCountAsEnabled;

    uint8_t shuffleByAlbum;
    LMSmartShuffleOptions smartShuffle;

    LMFileRef mediaFolder;
    // 1: files are filed in the alternate folder layout (by kind first).
    uint8_t alternateFolderLayout;
    // Nonzero: files and folders are named from the sort fields (as "file-using-sort-fields" 1).
    uint8_t sortFieldNaming;
    // Nonzero: a track's file is moved into place on every metadata change, not only when asked.
    uint8_t organizeFilesOnChange;

    uint8_t artistCollationStrict;  // artist matching compares with options 15, else 11
    uint8_t stringCollationOption;

    LMSortPrefix* sortPrefixes;
    int32_t sortPrefixCount;
    // Nonzero: sort keys are not derived (bulk loads derive them afterwards).
    uint8_t sortKeysSuspended;

    // Reserved for the sharing server, which makes and ends them.
    LMMessageReceiverRecord serverReceiver;
    void* advertisedServices;
    void* sharingAdapter;
    uintptr_t sharingAdapterWord;

    // Lanshare and remote contexts.
    uint8_t remoteContext;
    uint8_t lanshareDisabled;
    UStr255 lanshareGroupID;

    // Texts held for the server and the store; released when the context is freed.
    LMString deviceName;
    LMString userAgent;
    pf::Value serverObject;
    LMHandleRecord* serverHandle;

    LMLockedQueue pendingEvents;
    LMLockedQueue pendingReplies;
    // Deferred plug-in requests (LMContextQueueUnregister), oldest first.
    LMDeferredRequest* deferredRequests;

    uint8_t batteryOption;


    uint8_t userPreferences[kLMUserPreferencesSize];
    uint8_t machinePreferences[kLMMachinePreferencesSize];
    uint8_t machineRuntimeState[kLMMachineRuntimeStateSize];
    uint8_t pairingPreferences[kLMPairingPreferencesSize];
    uint8_t tapdeckPreferences[kLMTapdeckPreferencesSize];  // the paired-remote table
    LMLibrarySettings librarySettings;
    // A 16-bit value the user defaults take at offset 896.
    uint16_t defaultViewOption;

    bool userDefaultsUsed;
    bool userUpgraded;
    bool machineDefaultsUsed;
    bool machineUpgraded;
    bool preferencesLoaded;
    bool revisionFlag;
    bool dada;
    int32_t logLevel;
};
