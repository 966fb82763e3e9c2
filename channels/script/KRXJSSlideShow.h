#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <vector>

class GXMediaPlayer;
class GXStreamingPhotoAsset;
class KRXDataClient;
class KRXJSContext;
class KRXSelectionCoupling;

// The native side of a page's `krx.slideShow`: it shows the channel's photos (served by the
// channel's script data client) through the slideshow settings screen or as a slideshow at once,
// tells the page of each photo shown, and the script through its `onExit`.
//
//   idle (no player) --run--> running --player stopped--> idle; a run while running is ignored;
//   the script object's end stops a running slideshow.
//
// The script functions run on the context's thread; the screens and the player on the main one.
class KRXJSSlideShow final : public pf::Object, public KRXJSObject {
public:
    using Assets = std::vector<pf::Ref<GXStreamingPhotoAsset>>;
    // Hands the identifier of the photo just shown to the script.
    using CompletionCallback = std::function<void(const pf::Value& value)>;

    explicit KRXJSSlideShow(pf::Ref<KRXJSContext> context);

    const pf::Ref<KRXJSContext>& context() const { return _context; }
    // Main thread: the player of the running slideshow, or null.
    const pf::Ref<GXMediaPlayer>& player() const { return _player; }

    // Main thread.
    void showSettingsWithMediaAssetsDataClientCouplingObjectCompletionCallback(const Assets& assets,
                                                                              const pf::Ref<KRXDataClient>& client,
                                                                              pf::IWeak<KRXSelectionCoupling> coupling,
                                                                              CompletionCallback callback);
    void runFromIndexMediaAssetsDataClientCouplingObjectCompletionCallback(int64_t index, const Assets& assets,
                                                                          const pf::Ref<KRXDataClient>& client,
                                                                          pf::IWeak<KRXSelectionCoupling> coupling,
                                                                          CompletionCallback callback);
    // Stops a running slideshow; any thread.
    void teardown();

    JSObjectRef jsObjectRef() const override { return _object; }
    void _jsFinalize() override;

    // Inside a page context: the `slideShow` object of its `krx`.
    static JSValueRef makeObject(JSContextRef js, JSValueRef* exception);
    // Installs the "slideShow" row of the global table.
    static void installGlobalObject();

private:
    ~KRXJSSlideShow() override;
    void setObject(JSObjectRef object) { _object = object; }
    void stopObserving();

    const pf::Ref<KRXJSContext> _context;
    pf::Ref<pf::Object> _ntCurrentAssetChanged;  // main thread
    pf::Ref<pf::Object> _ntStateChanged;         // main thread
    pf::Ref<GXMediaPlayer> _player;              // main thread
    JSObjectRef _object = nullptr;               // context thread
};

// The `slideShow` object of a page context's `krx`.
JSValueRef KRXJSMakeSlideShowObject(JSContextRef js, JSValueRef* exception);
