#pragma once

#include <atomic>
#include <string>
#include <vector>

// What other parts ask of the text-entry history: a client registers the behaviours under which
// typed texts are kept, and how many of each. GXTextEntryHistory implements it and installs itself
// with setShared(); while none is installed registrations are dropped.
class GXTextEntryHistoryInterface {
public:
    // The texts kept per behaviour when a client names no maximum.
    static constexpr int kDefaultMaxItems = 5;

    virtual ~GXTextEntryHistoryInterface() = default;

    virtual void registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
        const std::string& client, const std::vector<std::string>& behaviors, int maxItemsPerBehavior) = 0;
    // Lowers to `maxItems` the maximum of each of the client's behaviours registered with more,
    // and drops their least recently used texts beyond it; a registration keeps its stored
    // maximum otherwise. Nothing for a pair not registered or a value outside 1 to 20.
    virtual void limitClientTextEntryBehaviorsToMaxItems(const std::string& client,
                                                         const std::vector<std::string>& behaviors, int maxItems) {}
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
