#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>

struct AppContext;

// The paired-remote table in the context's Tapdeck preference block: 20 records from offset 4,
// each a 64-bit pairing id (0: empty) and three UStr255 texts.
inline constexpr int kTapdeckSlotCount = 20;
inline constexpr size_t kTapdeckSlotsOffset = 4;
inline constexpr size_t kTapdeckSlotSize = 1544;
inline constexpr size_t kTapdeckServiceNameOffset = 8;
inline constexpr size_t kTapdeckDisplayNameOffset = 8 + 512;
inline constexpr size_t kTapdeckDeviceTypeOffset = 8 + 1024;

// A remote app found by discovery, as the discovery layer broadcasts it ('63Tf', '63Tr', 'avT1',
// 'avT2', argument 1).
struct TapdeckAnnouncement {
    pf::Value serviceName;
    pf::Value displayName;
    pf::Value deviceType;
};

// What the media core asks of remote discovery and pairing. The discovery layer installs its own
// services when it starts; until then the built-in ones answer from the preference block.
class TapdeckServices {
public:
    virtual ~TapdeckServices() = default;
    // Answers the pairing request of a remote app found by discovery. Built-in: nothing.
    virtual void pairRemote(const pf::Value& serviceName, const pf::Value& passcode);
    // False for an empty or invalid slot; else clears it, drops the remote's sessions and saves
    // the Tapdeck preferences when asked.
    virtual bool removeRemote(AppContext* context, int slot, bool save);
    // Whether a slot holds a paired remote. The pairing id behind it is a secret and is read only
    // here, so that it can move to the keychain without touching the callers.
    virtual bool slotIsUsed(AppContext* context, int slot);
    // Whether a pairing GUID belongs to a paired remote; the only way the GUIDs are read.
    virtual bool isPairedRemote(AppContext* context, uint64_t guid);
    // The main entry of the built-in remote-control plug-in. Built-in: accepts every message.
    virtual OSStatus remotePluginMain(LMFourCharCode message, void* block, void* refcon);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void TapdeckSetServices(TapdeckServices* services);
TapdeckServices& TapdeckCurrentServices();
bool TapdeckServicesInstalled();

void TapdeckPairRemote(const pf::Value& serviceName, const pf::Value& passcode);
bool TapdeckRemoveRemote(AppContext* context, int slot, bool save);
bool TapdeckSlotIsUsed(AppContext* context, int slot);
bool TapdeckIsPairedRemote(AppContext* context, uint64_t guid);
OSStatus TapdeckRemotePluginMain(LMFourCharCode message, void* block, void* refcon);
