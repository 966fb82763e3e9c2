/*
 * Lets a script show photos full screen, either through a settings screen or by starting at a
 * given index. The script functions check their arguments at once, then put the real work off
 * until the running evaluation has ended. That work waits for the channel's data client to
 * connect, turns the photos into player assets and calls the slide show object on the main thread.
 * While a player runs, its notifications move the selection on the page below and call the
 * script's `onExit`. The slide show holds one player at a time and lets go of it when the player
 * reaches state 0 or the script object is finalized.
 */
#include "channels/script/KRXJSSlideShow.h"

#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDataItem.h"
#include "channels/script/KRXJSItemValidation.h"
#include "channels/script/KRXJSSelectionCoupling.h"
#include "channels/script/KRXSlideshowSettingsScreenInterface.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXStreamingPhotoAsset.h"
#include "media/model/GXStreamingPhotoCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "merchants/KRXMerchant.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/widgets/KRXProxyViewController.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr const char* kClassName = "KRXJSSlideShow";
constexpr const char* kShowSettings = "showSettings";
constexpr const char* kRun = "run";
constexpr int32_t kErrorAlertType = 2;
constexpr const char* kStoreUnavailableKey = "LumoraMusicStoreCannotProcessRequest";

// Declared ahead because `start` needs the class to look up its object, while the class's function
// table needs `showSettings` and `run`, which call `start`.
JSClassRef slideShowClass();

void raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
}

bool isAbsent(JSContextRef js, JSValueRef value) { return !value || JSValueIsUndefined(js, value) || JSValueIsNull(js, value); }

// The members of a list of photos, in order, up to the first that is no photo (the exception).
bool checkPhotos(JSContextRef js, const char* function, const pf::Value& photos, JSValueRef* exception) {
    // An empty list passes, as there is no member to refuse; `run` turns it away itself, while
    // `showSettings` accepts it.
    for (size_t index = 0; index < photos.count(); ++index) {
        const pf::Value& photo = photos[index];
        if (!photo.isDictionary()) {
            raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected the photos[i] to be a dictionary but got %@", function,
                                                            photo.typeName()));
            return false;
        }
        // The doubled percent sign survives this formatting as a plain placeholder: for `run` and
        // index 2 the result is "run has invalid photo at index 2: %@", which the validator
        // receives as its format.
        const std::string format = pf::format("%@ has invalid photo at index %lu: %%@", function, static_cast<unsigned long>(index));
        if (!KRXJSValidatePhoto(photo, js, format, exception)) return false;
    }
    return true;
}

// Main thread: hands the channel's script data client to `next` once it is connected, behind a
// wait screen while it connects, or shows why it cannot.
void withConnectedDataClient(const pf::Ref<KRXJSContext>& context, std::function<void(const pf::Ref<KRXDataClient>&)> next) {
    const pf::Ref<KRXMerchant>& merchant = context->merchant();
    const std::optional<std::string> identifier = merchant->identifier();
    // A merchant without an identifier, an identifier without a server and a server without a
    // script client all end in the single log line below.
    pf::Ref<KRXDataServer> server = identifier ? KRXDataServer::findServerWithServerIDComparator(pf::Value(*identifier)) : nullptr;
    pf::Ref<KRXDataClient> client = server ? server->dataClientOfType(kKRXDataClientTypeScript) : nullptr;
    if (!client) {
        _KRXLog(4, kKRXJSLogComponent, "slideShow has no data client for %@", identifier.value_or(""));
        return;
    }
    // With a connection already up, `next` runs before this function returns and no wait screen is
    // pushed.
    if (client->status() == kKRXDataClientStatusConnected) {
        next(client);
        return;
    }
    pf::Ref<GXControllerStack> stack = context->applicationStack();
    if (!stack) return;
    // Shared between the cancel handler and the status observer, both of which outlive this call.
    // It records that the user left, so a later connection does not open a screen over whatever
    // they went to.
    auto left = std::make_shared<bool>(false);
    auto load = [client, next, left, merchant](KRXProxyViewController& loading) {
        // Held weakly so that the observer does not keep a closed wait screen alive.
        pf::Weak<KRXProxyViewController> weakProxy(&loading);
        // The token is held until the change that ends the wait.
        auto token = std::make_shared<pf::Ref<pf::Object>>();
        *token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientStatusDidChangeNotification, client.get(), pf::DispatchQueue::main(),
            [client, next, left, merchant, weakProxy, token](pf::Notification* notification) {
                const int64_t status = notification->userInfo()[kKRXDataClientStatusChangeToInfo].intValue(-1);
                // Changes to statuses in between are ignored and the observer stays registered for
                // the next one.
                if (status != kKRXDataClientStatusConnected && status != kKRXDataClientStatusFailed) return;
                // The observer goes before any of the exits below, so it also ends when the wait
                // screen has closed. The block holds the token's holder itself, so emptying it
                // drops the link from the block back to its own observer.
                if (*token) pf::NotificationCenter::defaultCenter()->removeObserver(token->get());
                *token = nullptr;
                pf::Ref<KRXProxyViewController> proxy = weakProxy.strongRef();
                if (!proxy) return;
                proxy->loadCompleted();
                // On failure the wait screen stays on the stack and shows the alert in place of
                // its view; `next` is not called.
                if (status == kKRXDataClientStatusFailed) {
                    proxy->setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
                        kErrorAlertType, std::nullopt, merchant->localizedStringForKey(kStoreUnavailableKey), std::nullopt));
                    return;
                }
                if (*left) return;
                // The next screen is pushed while the wait screen is still there, and the wait
                // screen is then removed by reference, not as the top of the stack. It may have
                // left the stack already, hence the check for an owner.
                next(client);
                if (GXControllerStack* owner = proxy->stack()) owner->removeController(proxy);
            });
        // Connecting starts only after the observer is registered, otherwise a quick change of
        // status could be missed and the wait would not end.
        client->connect();
    };
    auto proxy = pf::make<KRXProxyViewController>(load, [](KRXProxyViewController&) {});
    // Cancelling only sets the flag; the client goes on connecting.
    proxy->setCancelHandler([left](KRXProxyViewController&) { *left = true; });
    stack->pushController(proxy);
}

// Main thread, with the client connected: the photos as the player's assets, and on.
void continueWithClient(const pf::Ref<KRXJSSlideShow>& slideShow, bool settings, int64_t index, const pf::Value& photos,
                        const pf::Ref<KRXDataClient>& client) {
    const pf::Ref<KRXJSContext>& context = slideShow->context();
    // Found now, before a screen of the slide show is pushed, and kept weak so that the page may
    // go away while photos are showing.
    pf::IWeak<KRXSelectionCoupling> coupling = KRXJSSelectionCouplingOfContext(*context);
    // Assets keep the order of the script's array, so the index given to `run` points at the same
    // photo in both.
    KRXJSSlideShow::Assets assets;
    for (const pf::Value& photo : photos.arrayValue())
        assets.push_back(GXStreamingPhotoAsset::assetWithKRXMediaItemDataClient(pf::make<KRXJSDataItem>(client, photo), client));
    // The callback ends up in an observer whose token the slide show holds, so a strong reference
    // here could keep the slide show alive through itself.
    pf::Weak<KRXJSSlideShow> weak(slideShow);
    auto callback = [weak](const pf::Value& value) {
        pf::Ref<KRXJSSlideShow> shown = weak.strongRef();
        if (!shown) return;
        // The notification arrives outside any script evaluation, so the context has to be entered
        // before values are made or functions called. The strong reference keeps the slide show
        // until that evaluation has run.
        shown->context()->evaluate([shown, value](JSContextRef js) {
            JSObjectRef object = shown->jsObjectRef();
            if (!object) return;
            JSValueRef exception = nullptr;
            JSValueRef argument = KRXJSValueFromYXObject(js, value, &exception);
            if (exception || !argument) return;
            // `onExit` gets the asset's identifier each time the player's current asset changes,
            // since that observer is what invokes this callback. No script is waiting for a
            // result, so an exception is logged, not raised.
            if (!KRXInvokeFunctionOnJSObject(js, object, "onExit", 1, &argument, &exception) && exception)
                shown->context()->logException(js, exception);
        });
    };
    // The settings path makes no use of `index`; its play handler starts at the first photo.
    if (settings) {
        slideShow->showSettingsWithMediaAssetsDataClientCouplingObjectCompletionCallback(assets, client, coupling, callback);
    } else {
        slideShow->runFromIndexMediaAssetsDataClientCouplingObjectCompletionCallback(index, assets, client, coupling, callback);
    }
}

// After the running evaluation: connect the data client, then show.
void start(JSContextRef js, JSObjectRef self, bool settings, int64_t index, pf::Value photos) {
    pf::Ref<KRXJSSlideShow> slideShow(KRXJSObjectGetPrivate<KRXJSSlideShow>(js, self, slideShowClass()));
    // A `this` that yields no slide show ends the call quietly: the script gets undefined and no
    // exception.
    if (!slideShow) return;
    // The block holds the slide show and its own copy of the photos, as the script's values may be
    // gone by the time it runs.
    slideShow->context()->addPostEvaluateBlock([slideShow, settings, index, photos] {
        // The context can be destroyed between the end of the evaluation and this block, and then
        // no screen should appear.
        if (slideShow->context()->isDestroyed()) return;
        withConnectedDataClient(slideShow->context(), [slideShow, settings, index, photos](const pf::Ref<KRXDataClient>& client) {
            continueWithClient(slideShow, settings, index, photos, client);
        });
    });
}

JSValueRef showSettings(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected photos as the only argument but got %zu arguments.",
                                                        kShowSettings, count));
        return JSValueMakeUndefined(js);
    }
    JSValueRef conversion = nullptr;
    pf::Value photos = KRXYXObjectFromJSValue(js, arguments[0], &conversion);
    // What converts to nothing opens the screen without photos.
    if (conversion) photos = pf::Value();
    // Null photos skip the checks and are allowed here, in contrast to `run`, which must have a
    // photo to start with.
    if (!photos.isNull()) {
        if (!photos.isArray()) {
            raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected the passed photos to be an array but got %@", kShowSettings,
                                                            photos.typeName()));
            return JSValueMakeUndefined(js);
        }
        if (!checkPhotos(js, kShowSettings, photos, exception)) return JSValueMakeUndefined(js);
    }
    start(js, self, true, 0, photos);
    return JSValueMakeUndefined(js);
}

JSValueRef run(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    // The exact count is settled first, so both entries of `arguments` can be read below without
    // further checks.
    if (count != 2) {
        raise(exception,
              KRXJSExceptionFromFormatString(js, "%@ expected 2 argument (index, photos) but got %zu arguments.", kRun, count));
        return JSValueMakeUndefined(js);
    }
    // Both are examined; the photos' fault is the one told when both are wrong.
    JSValueRef indexError = nullptr;
    int64_t index = 0;
    if (isAbsent(js, arguments[0])) {
        indexError = KRXJSExceptionFromFormatString(js, "%@ passsed index could not be used", kRun);
    } else if (!JSValueIsNumber(js, arguments[0])) {
        indexError = KRXJSExceptionFromFormatString(js, "%@ expected the passed index to be a number but got %@", kRun,
                                                    KRXYXObjectFromJSValue(js, arguments[0], nullptr).typeName());
    } else {
        const double number = JSValueToNumber(js, arguments[0], nullptr);
        // The cast drops the fraction, so 2.9 becomes 2 and -0.5 becomes 0, while NaN and the
        // infinities are refused. A negative index such as -1 raises nothing here; the range check
        // made when the player is about to start logs it and shows nothing.
        if (std::isfinite(number)) index = static_cast<int64_t>(number);
        else indexError = KRXJSExceptionFromFormatString(js, "%@ passsed index could not be used", kRun);
    }
    JSValueRef photosError = nullptr;
    JSValueRef conversion = nullptr;
    pf::Value photos = KRXYXObjectFromJSValue(js, arguments[1], &conversion);
    // The order of these tests matters: type and count are only asked of a value that converted,
    // and members are only checked in an array that has some.
    if (conversion || photos.isNull()) {
        photosError = KRXJSExceptionFromFormatString(js, "%@ passsed photos could not be used", kRun);
    } else if (!photos.isArray()) {
        photosError = KRXJSExceptionFromFormatString(js, "%@ expected the passed photos to be an array but got %@", kRun, photos.typeName());
    } else if (photos.count() == 0) {
        photosError = KRXJSExceptionFromFormatString(js, "%@ expected the passed photos to contain atleast one photo", kRun);
    } else {
        (void)checkPhotos(js, kRun, photos, &photosError);
    }
    // With an index of "a" and an empty array, for example, the script sees the message about
    // needing at least one photo.
    if (photosError || indexError) {
        raise(exception, photosError ? photosError : indexError);
        return JSValueMakeUndefined(js);
    }
    start(js, self, false, index, photos);
    return JSValueMakeUndefined(js);
}

JSClassRef slideShowClass() {
    // Built on first use and then shared by every slide show object, which lets `start` look up
    // the private data with the same class it was made with.
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {kShowSettings, showSettings, kJSPropertyAttributeNone},
            {kRun, run, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSSlideShow::KRXJSSlideShow(pf::Ref<KRXJSContext> context) : _context(std::move(context)) {}

// Removes whichever observers are still registered but leaves the player's state alone; stopping
// the player is the work of `teardown`.
KRXJSSlideShow::~KRXJSSlideShow() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_ntCurrentAssetChanged) center->removeObserver(_ntCurrentAssetChanged.get());
    if (_ntStateChanged) center->removeObserver(_ntStateChanged.get());
}

void KRXJSSlideShow::showSettingsWithMediaAssetsDataClientCouplingObjectCompletionCallback(const Assets& assets,
                                                                                          const pf::Ref<KRXDataClient>& client,
                                                                                          pf::IWeak<KRXSelectionCoupling> coupling,
                                                                                          CompletionCallback callback) {
    KRXSlideshowSettingsScreenInterface* screens = KRXSlideshowSettingsScreenInterface::shared();
    if (!screens) {
        _KRXLog(4, kKRXJSLogComponent, "slideShow.showSettings has no slideshow settings screen to show");
        return;
    }
    pf::Ref<GXControllerStack> stack = _context->applicationStack();
    if (!stack) return;
    auto collection = GXStreamingPhotoCollection::initWithStreamingAssetsDataClient(assets, client);
    KRXSlideshowSettingsScreenInterface::PlayHandler play;
    // Without photos the play handler stays empty, so the settings screen is given nothing to
    // start.
    if (!assets.empty()) {
        pf::Weak<KRXJSSlideShow> weak(this);
        play = [weak, assets, client, coupling, callback](GXController* settings) {
            // The player is presented before the settings screen is taken off the stack. That
            // removal happens even when the slide show is already gone, so the screen still
            // closes.
            if (pf::Ref<KRXJSSlideShow> self = weak.strongRef())
                self->runFromIndexMediaAssetsDataClientCouplingObjectCompletionCallback(0, assets, client, coupling, callback);
            if (settings && settings->stack()) settings->stack()->removeController(pf::Ref<GXController>(settings));
        };
    }
    if (pf::Ref<GXController> screen = screens->slideshowSettingsScreenWithMediaCollectionPlayHandler(collection, std::move(play)))
        stack->pushController(screen);
}

void KRXJSSlideShow::runFromIndexMediaAssetsDataClientCouplingObjectCompletionCallback(int64_t index, const Assets& assets,
                                                                                      const pf::Ref<KRXDataClient>&,
                                                                                      pf::IWeak<KRXSelectionCoupling> coupling,
                                                                                      CompletionCallback callback) {
    // A second call while a player is held does nothing, whatever its photos. `stopObserving`
    // clears the player and so makes the next run possible.
    if (_player) return;
    GXMediaPlayer::AssetList list;
    for (const auto& asset : assets) list.push_back(pf::IRef<GXMediaAsset>(asset));
    // An index outside the list has no photo to start at.
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        _KRXLog(4, kKRXJSLogComponent, "slideShow.run has no photo at index %lld", static_cast<long long>(index));
        return;
    }
    auto manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player = manager->playerForMediaAssetAtIndexInTrackList(index, list, &error);
    // Nothing has been stored or observed yet at this point, so a failure leaves the slide show
    // ready for another try.
    if (!player) {
        _KRXLog(4, kKRXJSLogComponent, "slideShow.run found no player: %@", error);
        return;
    }
    // Set before the observers are added, because both blocks ignore notifications while no player
    // is held.
    _player = player;
    auto center = pf::NotificationCenter::defaultCenter();
    pf::Weak<KRXJSSlideShow> weak(this);
    _ntCurrentAssetChanged = center->addObserverForNameObjectQueueUsingBlock(
        GXMPCurrentAssetChanged, player.get(), pf::DispatchQueue::main(), [weak, coupling, callback](pf::Notification* notification) {
            pf::Ref<KRXJSSlideShow> self = weak.strongRef();
            // Also drops a notification that still arrives after `stopObserving` has cleared the
            // player.
            if (!self || !self->_player) return;
            pf::Ref<pf::Object> carried = notification->userInfo()[GXMediaAssetKey].objectValue();
            // The asset named by the notification is preferred; if it carries none of the right
            // type, the player's current media is used instead.
            pf::IRef<GXMediaAsset> media = dynamic_cast<GXMediaAsset*>(carried.get())
                                               ? pf::IRef<GXMediaAsset>(carried, dynamic_cast<GXMediaAsset*>(carried.get()))
                                               : self->_player->media();
            std::optional<std::string> identifier = media ? media->assetID() : std::nullopt;
            if (!identifier) return;
            // The page is told first, and only if it still exists; the script hears of the change
            // either way.
            if (pf::IRef<KRXSelectionCoupling> page = coupling.strongRef()) page->setSelectionForCouplingID(*identifier);
            if (callback) callback(pf::Value(*identifier));
        });
    _ntStateChanged = center->addObserverForNameObjectQueueUsingBlock(
        GXMPStateChanged, player.get(), pf::DispatchQueue::main(), [weak](pf::Notification*) {
            pf::Ref<KRXJSSlideShow> self = weak.strongRef();
            // State 0 is treated as the end of the show, and it is the same state `teardown` sets.
            // Other states leave the observers in place.
            if (!self || !self->_player || self->_player->playerState() != 0) return;
            self->stopObserving();
        });
    // Presented last, so that changes the player reports from its start already find both
    // observers registered.
    manager->presentPlayer(player, pf::Value());
}

// Can be called again without harm, since each token is tested before use and cleared afterwards.
// The state observer calls it from within its own block, where a strong reference keeps the object
// alive.
void KRXJSSlideShow::stopObserving() {
    auto center = pf::NotificationCenter::defaultCenter();
    if (_ntCurrentAssetChanged) center->removeObserver(_ntCurrentAssetChanged.get());
    if (_ntStateChanged) center->removeObserver(_ntStateChanged.get());
    _ntCurrentAssetChanged = nullptr;
    _ntStateChanged = nullptr;
    _player = nullptr;
}

void KRXJSSlideShow::teardown() {
    // The strong reference carries the object over to the main thread, since the script side may
    // release its own as soon as finalization returns.
    pf::Ref<KRXJSSlideShow> self(this);
    KRXPerformBlockOnMainThread([self] {
        if (!self->_player) return;
        // A local reference is needed because setting state 0 can trigger the state observer,
        // which clears `_player` while the call on the player is still under way.
        pf::Ref<GXMediaPlayer> player = self->_player;
        (void)player->setStateWithError(0, nullptr);
        // The object is going: it hears nothing more of the player.
        self->stopObserving();
    });
}

void KRXJSSlideShow::_jsFinalize() {
    // The script object is being collected, so the pointer to it is dropped before anything else;
    // only the native side is left to wind down.
    _object = nullptr;
    teardown();
}

JSValueRef KRXJSSlideShow::makeObject(JSContextRef js, JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    auto slideShow = pf::make<KRXJSSlideShow>(context);
    // The two sides are linked in both directions: the script object carries the slide show as
    // private data, and the slide show remembers the script object that `onExit` is called on.
    JSObjectRef object = KRXJSObjectMake(js, slideShowClass(), slideShow);
    slideShow->setObject(object);
    return object;
}

void KRXJSSlideShow::installGlobalObject() {
    // Registers only a maker under the global name `slideShow`; the object itself comes into being
    // when the maker is called with a script context.
    KRXJSContext::setGlobalObjectInstaller("slideShow", [](KRXJSContext&, JSContextRef js, JSValueRef* exception) {
        return KRXJSMakeSlideShowObject(js, exception);
    });
}

JSValueRef KRXJSMakeSlideShowObject(JSContextRef js, JSValueRef* exception) { return KRXJSSlideShow::makeObject(js, exception); }
