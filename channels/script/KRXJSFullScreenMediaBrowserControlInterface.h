#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class KRXJSContext;
class KRXSelectionCoupling;

// The native half of a script `FullScreenMediaBrowser`: the full-screen photo browser on the
// application's stack. The script class checks the script's calls and queues these operations
// for the main thread; the photo feature implements them and installs its maker at start.
// Without a maker a script's browser shows nothing.
class KRXJSFullScreenMediaBrowserControlInterface {
public:
    // Calls a function of the script object by name with the arguments (an array value).
    using Callback = std::function<void(const std::string& functionName, const pf::Value& arguments)>;
    // Sets a property of the script object (null removes the value the browser set).
    using PropertyCallback = std::function<void(const std::string& name, const pf::Value& value)>;
    // The browser has gone.
    using Completion = std::function<void()>;

    // Main thread, from here on. What `show` recorded: "ItemIDs", "LikeImageUrls".
    virtual void setJsInfo(const pf::Value& jsInfo) = 0;
    // Pushes the browser unless it is already up; `coupling` (may be null) gets the id of the
    // item shown last when it closes.
    virtual void showWithTypeCouplingObjectCallbackPropertyCallbackCompletionCallback(
        int32_t type, pf::IWeak<KRXSelectionCoupling> coupling, Callback callback, PropertyCallback propertyCallback,
        Completion completion) = 0;
    virtual void updateItemsInitialSelection(const pf::Value& items, int32_t initialSelection) = 0;
    virtual void updateItemMetadataForPhotoWithID(const pf::Value& metadata, const std::string& photoID) = 0;
    virtual void updateItemMetadataLikedForPhotoWithID(const pf::Value& liked, const std::string& photoID) = 0;
    virtual void selectItemAtIndex(int32_t index) = 0;
    virtual void hide() = 0;

    // Inside the context: the native half of a new script object of the context.
    using Maker = pf::IRef<KRXJSFullScreenMediaBrowserControlInterface> (*)(KRXJSContext& context);
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXJSFullScreenMediaBrowserControlInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
