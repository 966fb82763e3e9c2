#pragma once

#include "platform/base/Value.h"

#include <atomic>

// What the settings ask of the shared-library browsing: turning the stored (archived) form of a
// Lanshare library's server identifier into the current data server's identifier and back.
// VQLumoraUtilities installs itself with setShared(); until then identifiers pass unchanged.
class VQLumoraUtilities {
public:
    virtual ~VQLumoraUtilities() = default;

    virtual pf::Value lanshareDataServerIDForArchivedServerID(const pf::Value& archived) = 0;
    virtual pf::Value archivedServerIDForLanshareDataServerID(const pf::Value& serverID) = 0;

    // Not owned.
    static VQLumoraUtilities* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(VQLumoraUtilities* utilities) { sharedSlot().store(utilities, std::memory_order_release); }

private:
    static std::atomic<VQLumoraUtilities*>& sharedSlot() {
        static std::atomic<VQLumoraUtilities*> slot{nullptr};
        return slot;
    }
};
