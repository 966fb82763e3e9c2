#pragma once

#include "channels/script/KRXJSFullScreenMediaBrowserControlInterface.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>

class GXKeyValueObservingRegistry;
class KRXFullScreenPhotoBrowserController;
class KRXJSContext;
class KRXMerchant;

// A script's full-screen media browser as the photo feature shows it: a
// KRXFullScreenPhotoBrowserController over the script's items (photos and videos described by
// plain dictionaries) on the application's stack. Every question the browser asks about an item
// is answered from the item's dictionary; what the user does goes to the script through the
// callbacks it was shown with. Main thread.
class KRXJSFullScreenMediaBrowserControl final : public pf::Object, public KRXJSFullScreenMediaBrowserControlInterface {
public:
    explicit KRXJSFullScreenMediaBrowserControl(KRXJSContext& context);
    // Makes these the native half of every script browser.
    static void installMaker();

    void setJsInfo(const pf::Value& jsInfo) override;
    pf::Value jsInfo() const;
    void showWithTypeCouplingObjectCallbackPropertyCallbackCompletionCallback(int32_t type,
                                                                              pf::IWeak<KRXSelectionCoupling> coupling,
                                                                              Callback callback, PropertyCallback propertyCallback,
                                                                              Completion completion) override;
    void updateItemsInitialSelection(const pf::Value& items, int32_t initialSelection) override;
    void updateItemMetadataForPhotoWithID(const pf::Value& metadata, const std::string& photoID) override;
    void updateItemMetadataLikedForPhotoWithID(const pf::Value& liked, const std::string& photoID) override;
    void selectItemAtIndex(int32_t index) override;
    void hide() override;

    KRXFullScreenPhotoBrowserController* controller() const { return _controller.get(); }
    int32_t type() const { return _type; }

private:
    ~KRXJSFullScreenMediaBrowserControl() override;
    void setController(pf::Ref<KRXFullScreenPhotoBrowserController> controller);
    void installItemReaders(KRXFullScreenPhotoBrowserController& controller);

    pf::Ref<KRXFullScreenPhotoBrowserController> _controller;
    pf::Ref<GXKeyValueObservingRegistry> _observations;
    mutable std::mutex _lock;
    pf::Value _jsInfo;
    // The context is the script object's owner; the control only watches it.
    pf::Weak<KRXJSContext> _context;
    pf::Ref<KRXMerchant> _merchant;
    int32_t _type = 0;
};
