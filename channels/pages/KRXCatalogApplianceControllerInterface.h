#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXControl;
class GXController;
class GXMerchant;
class QVURLRequestProperties;

// The catalog page screen, as scripts open it (krx.loadURL): it loads the request and shows the
// page inside itself. The screens item installs the maker; without one scripts open no URL.
class KRXCatalogApplianceControllerInterface {
public:
    virtual void setStoreObjectFromMerchant(const pf::Ref<QVURLRequestProperties>& request,
                                            const pf::Ref<GXMerchant>& merchant) = 0;
    // Plays the page's item as soon as it is loaded; a screen that cannot ignores it.
    virtual void setAutoPlay(bool autoPlay) { (void)autoPlay; }
    // The channel the screen loads for, before anything is loaded.
    virtual void setMerchant(const pf::Ref<GXMerchant>& merchant) { (void)merchant; }
    // A screen shown before its page is known (a script's waiting screen) starts its wait-prompt
    // timer as soon as it is activated; a screen that has no prompt ignores it.
    virtual void setShouldStartWaitPromptTimerOnActivate(bool shouldStart) { (void)shouldStart; }

    // A new screen that answers this interface.
    using Maker = pf::Ref<GXController> (*)();
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXCatalogApplianceControllerInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};

// What scripts ask of the catalog agent for a page dictionary (krx.loadPlist): play a video
// asset, or make the control that shows the item. The screens item installs it.
class KRXFeedCatalogAgentInterface {
public:
    virtual ~KRXFeedCatalogAgentInterface() = default;
    virtual void playItem(const pf::Value& item) = 0;
    // Null when the item makes no control.
    virtual pf::Ref<pf::Object> controlForItem(const pf::Value& item) = 0;

    // Not owned.
    static KRXFeedCatalogAgentInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFeedCatalogAgentInterface* agent) { sharedSlot().store(agent, std::memory_order_release); }

private:
    static std::atomic<KRXFeedCatalogAgentInterface*>& sharedSlot() {
        static std::atomic<KRXFeedCatalogAgentInterface*> slot{nullptr};
        return slot;
    }
};
