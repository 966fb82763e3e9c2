#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class KRXDataClient;

// Makes the data collection that a script describes, served by a channel's script data client
// (its client of type 1). The channel runtime installs the maker (KRXInstallScriptDOM); without
// one no script collection exists.
class KRXJSDataCollectionInterface {
public:
    using Maker = pf::Ref<pf::Object> (*)(const pf::Value& dictionary, const pf::Ref<KRXDataClient>& client);
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

    static constexpr uint32_t kScriptDataClientType = 1;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
