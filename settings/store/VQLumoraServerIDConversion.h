#pragma once

#include "platform/base/Value.h"

#include <atomic>

// What the settings ask of the shared-library browsing: turning the stored (archived) form of a
// Lanshare library's server identifier into the current data server's identifier and back.
// VQLumoraUtilities installs one with setShared(); until then identifiers pass unchanged.
class VQLumoraServerIDConversion {
public:
    virtual ~VQLumoraServerIDConversion() = default;

    virtual pf::Value lanshareDataServerIDForArchivedServerID(const pf::Value& archived) = 0;
    virtual pf::Value archivedServerIDForLanshareDataServerID(const pf::Value& serverID) = 0;

    // Not owned.
    static VQLumoraServerIDConversion* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQLumoraServerIDConversion* conversion) {
        sharedSlot().store(conversion, std::memory_order_release);
    }

private:
    static std::atomic<VQLumoraServerIDConversion*>& sharedSlot() {
        static std::atomic<VQLumoraServerIDConversion*> slot{nullptr};
        return slot;
    }
};
