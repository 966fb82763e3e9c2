/*
 * Routes every pairing call to one services object: the installed one, or else a built-in one that
 * works directly on the context's Tapdeck preference block. The free functions look the object up
 * on each call, so newly installed services take effect from the next call. The built-in methods
 * treat a 64-bit id of 0 as an empty slot.
 */
#include "mediacore/discovery/TapdeckServices.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/runtime/LMPreferences.h"

#include <atomic>
#include <cstring>

namespace {
std::atomic<TapdeckServices*> installed{nullptr};

// Null for a missing context or a slot outside 0 to 19. Slot 2 starts at 4 + 2 * 1544 = 3092, and
// the last slot ends at 30884, the size of the block.
uint8_t* slotRecord(AppContext* context, int slot) {
    if (!context || slot < 0 || slot >= kTapdeckSlotCount) return nullptr;
    return context->tapdeckPreferences + kTapdeckSlotsOffset + size_t(slot) * kTapdeckSlotSize;
}
}  // namespace

void TapdeckServices::pairRemote(const pf::Value&, const pf::Value&) {}

bool TapdeckServices::removeRemote(AppContext* context, int slot, bool save) {
    if (!slotIsUsed(context, slot)) return false;
    std::memset(slotRecord(context, slot), 0, kTapdeckSlotSize);
    if (save) (void)LMPrefSaveTapdeck(context);  // the slot is clear in memory either way
    return true;
}

bool TapdeckServices::slotIsUsed(AppContext* context, int slot) {
    const uint8_t* record = slotRecord(context, slot);
    return record && LMPrefBlockGet64(record, 0) != 0;
}

bool TapdeckServices::isPairedRemote(AppContext* context, uint64_t guid) {
    // Empty slots hold 0, so a zero GUID would otherwise match one of them.
    if (guid == 0) return false;
    for (int slot = 0; slot < kTapdeckSlotCount; ++slot) {
        const uint8_t* record = slotRecord(context, slot);
        if (record && LMPrefBlockGet64(record, 0) == guid) return true;
    }
    return false;
}

OSStatus TapdeckServices::remotePluginMain(LMFourCharCode, void*, void*) { return kLMNoErr; }

void TapdeckSetServices(TapdeckServices* services) { installed.store(services); }
bool TapdeckServicesInstalled() { return installed.load() != nullptr; }

TapdeckServices& TapdeckCurrentServices() {
    // Made on first use and never deleted, so references to it stay valid until the process ends.
    static auto* builtIn = new TapdeckServices();
    TapdeckServices* services = installed.load();
    return services ? *services : *builtIn;
}

void TapdeckPairRemote(const pf::Value& serviceName, const pf::Value& passcode) {
    TapdeckCurrentServices().pairRemote(serviceName, passcode);
}
bool TapdeckRemoveRemote(AppContext* context, int slot, bool save) {
    return TapdeckCurrentServices().removeRemote(context, slot, save);
}
bool TapdeckSlotIsUsed(AppContext* context, int slot) { return TapdeckCurrentServices().slotIsUsed(context, slot); }
bool TapdeckIsPairedRemote(AppContext* context, uint64_t guid) {
    return TapdeckCurrentServices().isPairedRemote(context, guid);
}
OSStatus TapdeckRemotePluginMain(LMFourCharCode message, void* block, void* refcon) {
    return TapdeckCurrentServices().remotePluginMain(message, block, refcon);
}
