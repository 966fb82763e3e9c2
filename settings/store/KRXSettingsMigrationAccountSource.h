#pragma once

#include "platform/base/Value.h"

#include <atomic>
#include <optional>
#include <string>

// Where the settings migration finds the wireless-audio account that releases before 5.1 kept the
// receiver's switch and password in. The accounts sit above the settings, so the program installs
// the source with setShared() at start-up; while none is, there is no such account.
class KRXSettingsMigrationAccountSource {
public:
    struct MelviraAccount {
        pf::Value enableMelvira;  // the account's "EnableMelvira" metadata, as stored
        std::string password;     // empty when the account has none
    };

    virtual ~KRXSettingsMigrationAccountSource() = default;
    // The account named "Melvira" of the wireless-audio type, or none.
    virtual std::optional<MelviraAccount> melviraAccount() = 0;

    // Not owned.
    static KRXSettingsMigrationAccountSource* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXSettingsMigrationAccountSource* source) {
        sharedSlot().store(source, std::memory_order_release);
    }

private:
    static std::atomic<KRXSettingsMigrationAccountSource*>& sharedSlot() {
        static std::atomic<KRXSettingsMigrationAccountSource*> slot{nullptr};
        return slot;
    }
};
