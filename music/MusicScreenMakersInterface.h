#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>

class GXController;
class KRXDataClient;

// The music screens that the Up Next, context-menu and Merrow features build: the Up Next list of
// what plays now, a library's Merrow mixes, and the Merrow screen for a seed's metadata. Those
// features install it with setShared(); while none is installed, or a maker answers null, the
// rows that open them push nothing.
class MusicScreenMakersInterface {
public:
    virtual ~MusicScreenMakersInterface() = default;
    virtual pf::Ref<GXController> upNextController() = 0;
    virtual pf::Ref<GXController> merrowMixesControllerWithDataClient(const pf::Ref<KRXDataClient>& client,
                                                                      uint32_t dataClientType) = 0;
    // Metadata: the seed's (a song or playlist object), or null for the library's own.
    virtual pf::Ref<GXController> merrowControllerFromMetadataWithDataClient(const pf::Value& metadata,
                                                                             const pf::Ref<KRXDataClient>& client,
                                                                             uint32_t dataClientType) = 0;

    // Not owned.
    static MusicScreenMakersInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicScreenMakersInterface* makers) { sharedSlot().store(makers, std::memory_order_release); }

private:
    static std::atomic<MusicScreenMakersInterface*>& sharedSlot() {
        static std::atomic<MusicScreenMakersInterface*> slot{nullptr};
        return slot;
    }
};
