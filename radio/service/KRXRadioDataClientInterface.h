#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXDataClient.h"

#include <mutex>

// Where other parts find the radio service's data client (client type 64). KRXRadioDataClient
// installs itself with setRadioDataClient(); while none is installed there is no client, which
// counts as not connected.
class KRXRadioDataClientInterface {
public:
    KRXRadioDataClientInterface() = delete;

    static pf::Ref<KRXDataClient> radioDataClient() {
        std::lock_guard guard(lock());
        return slot();
    }
    static void setRadioDataClient(pf::Ref<KRXDataClient> client) {
        std::lock_guard guard(lock());
        slot() = std::move(client);
    }
    // Status 2 is connected.
    static bool isRadioConnected() {
        pf::Ref<KRXDataClient> client = radioDataClient();
        return client && client->status() == 2;
    }

private:
    static std::mutex& lock() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static pf::Ref<KRXDataClient>& slot() {
        static auto* client = new pf::Ref<KRXDataClient>;
        return *client;
    }
};
