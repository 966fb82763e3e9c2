#pragma once

#include <atomic>
#include <string>

// The markup-template framework's DOM, whose nodes are deregistered from the XML layer when they
// go. The owner installs it with setShared() at start-up; while none is, the start-up step that
// needs it is logged and skipped.
class LMMLDOMInitializerInterface {
public:
    virtual ~LMMLDOMInitializerInterface() = default;
    virtual void addNodeDeregistrationObserverNamed(const std::string& name) = 0;

    // Not owned.
    static LMMLDOMInitializerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    // Left empty on the box: the box's markup documents free their own detached nodes and each XML
    // node keeps its document alive, so no registry of the XML layer needs telling when a node goes.
    static void setShared(LMMLDOMInitializerInterface* service) {
        sharedSlot().store(service, std::memory_order_release);
    }

private:
    static std::atomic<LMMLDOMInitializerInterface*>& sharedSlot() {
        static std::atomic<LMMLDOMInitializerInterface*> slot{nullptr};
        return slot;
    }
};
