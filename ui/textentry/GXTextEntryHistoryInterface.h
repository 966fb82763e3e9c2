#pragma once

#include <atomic>
#include <string>
#include <vector>

// What other parts ask of the text-entry history: a client registers the behaviours under which
// typed texts are kept, and how many of each. GXTextEntryHistory implements it and installs itself
// with setShared(); while none is installed registrations are dropped.
class GXTextEntryHistoryInterface {
public:
    virtual ~GXTextEntryHistoryInterface() = default;

    virtual void registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
        const std::string& client, const std::vector<std::string>& behaviors, int maxItemsPerBehavior) = 0;
    virtual void deleteAllHistoryItemsForClients(const std::vector<std::string>& clients) {}

    // Not owned.
    static GXTextEntryHistoryInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(GXTextEntryHistoryInterface* history) {
        sharedSlot().store(history, std::memory_order_release);
    }

private:
    static std::atomic<GXTextEntryHistoryInterface*>& sharedSlot() {
        static std::atomic<GXTextEntryHistoryInterface*> slot{nullptr};
        return slot;
    }
};
