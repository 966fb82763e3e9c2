#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <string>

class GXController;

// The catalog's reach into the layers above channels: each is installed at start-up by its owner
// (radio links, the store's screens and offers) and may be absent, in which case the action that
// needs it logs and does nothing, or, for radio, every URL loads as a page.
template <typename T>
class KRXInstalledSeam {
public:
    // Not owned.
    static T* shared() { return slot().load(std::memory_order_acquire); }
    static void setShared(T* value) { slot().store(value, std::memory_order_release); }

protected:
    ~KRXInstalledSeam() = default;

private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> value{nullptr};
        return value;
    }
};

// Radio links: the radio service tells its URLs apart and opens them (with the channel-content
// origin, so links it does not trust stay refused).
class KRXRadioURLHandlerInterface : public KRXInstalledSeam<KRXRadioURLHandlerInterface> {
public:
    virtual ~KRXRadioURLHandlerInterface() = default;
    virtual bool isRadioURL(const std::string& url) = 0;
    virtual void handleOpenRadioURL(const std::string& url) = 0;
};

// The store's More Info screen of a catalog item dictionary.
// Left empty on the box: the box's store screens show store pages and play previews only; there is
// no More Info screen to make, so the action logs and does nothing.
class KRXMusicStoreMoreInfoControllerMaker : public KRXInstalledSeam<KRXMusicStoreMoreInfoControllerMaker> {
public:
    virtual ~KRXMusicStoreMoreInfoControllerMaker() = default;
    virtual pf::Ref<GXController> initWithCatalogItem(const pf::Value& item) = 0;
};

// The store catalog's handling of a chosen store offer (a store item built from a page's offer).
class KRXStoreOfferSelectionInterface : public KRXInstalledSeam<KRXStoreOfferSelectionInterface> {
public:
    virtual ~KRXStoreOfferSelectionInterface() = default;
    virtual bool handleStoreOfferItemSelection(const pf::Value& item) = 0;
};
