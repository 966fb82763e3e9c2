// The playlist machine of KRXJSPlayer: near the end of the list it asks the script's
// `krx.player.loadMoreAssets` for more, appends what comes back, and when the list runs out first
// puts up the wait screen until the answer comes or the wait ends.

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSElement.h"
#include "channels/script/KRXJSPlayer.h"
#include "channels/script/KRXJSPlayerMoreAssetsSpinnerController.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJSCallback.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLNode.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXStateMachine.h"

namespace {

// A request to the script is outstanding in both waiting states. They differ in what the user
// sees: the player still presented, or the wait screen in its place.
constexpr const char* kNotPlaying = "notPlaying";
constexpr const char* kPlaying = "playing";
constexpr const char* kWaitingWhilePlaying = "waitingWhilePlaying";
constexpr const char* kWaitingWithSpinner = "waitingWithSpinner";
// Set while the last asset plays with an answer still due. `appendAssets` and `finishTheList` put
// the ordinary end action back.
constexpr int32_t kHoldAtEnd = 2;
constexpr int32_t kOrdinaryEnd = 0;

// Entries that are no media assets are skipped without a word, so the list can be shorter than the
// array it came from.
GXMediaPlayer::AssetList assetListOf(const pf::Value& assets) {
    GXMediaPlayer::AssetList list;
    for (const pf::Value& entry : assets.arrayValue()) {
        pf::Ref<pf::Object> object = entry.objectValue();
        if (auto* asset = dynamic_cast<GXMediaAsset*>(object.get())) list.emplace_back(object, asset);
    }
    return list;
}

// Raises the message into the script's success call and logs it as a page problem.
pf::Value parsingFailed(JSContextRef js, JSValueRef* exception, const char* message) {
    _KRXLog(3, "FEED_PARSER", "%@", message);
    if (exception) *exception = KRXJSExceptionFromString(js, message);
    return {};
}

// The script's answer as native values: [null] for no more assets, else [[member, …]] where a
// member is the XML of an Element or a dictionary.
pf::Value parseAssets(JSContextRef js, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    // A call without arguments counts as undefined. Unlike null it does not mean "no more assets":
    // it fails the conversion to an object below and raises the "not an Array" message.
    JSValueRef argument = count > 0 ? arguments[0] : JSValueMakeUndefined(js);
    if (JSValueIsNull(js, argument)) return pf::Value::array({pf::Value()});
    JSObjectRef array = JSValueToObject(js, argument, nullptr);
    if (!array) return parsingFailed(js, exception, "playlist parameter parsing: argument is not an Array");
    pf::Value members = pf::Value::array();
    const char* failure = nullptr;
    JSValueRef raised = nullptr;
    // One bad member fails the whole answer: for [element, null] the second member sets `failure`,
    // and the element already gathered is dropped with the rest.
    KRXJSEnumerateArrayValues(js, array, [&](JSValueRef member, size_t) {
        JSObjectRef object = JSValueIsNull(js, member) || JSValueIsUndefined(js, member)
                                 ? nullptr
                                 : JSValueToObject(js, member, nullptr);
        if (!object) {
            failure = "playlist parameter parsing: media asset is not an Object";
            return false;
        }
        // An exception from this lookup only says that the member is no Element, so it is kept
        // apart and dropped, and the member is tried as a dictionary next.
        JSValueRef notAnElement = nullptr;
        if (pf::Ref<KRXJSElement> element = KRXJSElement::elementFromValueInContextException(object, js, &notAnElement)) {
            // An Element without XML is passed over and does not fail the answer. If no other
            // member is left, the answer counts as one without assets.
            if (pf::Ref<KRXXMLElement> xml = element->xmlElement()) members.append(pf::Value(xml));
            return true;
        }
        JSValueRef conversionFailed = nullptr;
        pf::Value dictionary = KRXYXObjectFromJSValue(js, member, &conversionFailed);
        if (conversionFailed || !dictionary.isDictionary()) {
            failure = "playlist parameter parsing: media asset is neither an Element nor a JSON Object";
            return false;
        }
        members.append(std::move(dictionary));
        return true;
    }, &raised);
    if (failure) return parsingFailed(js, exception, failure);
    if (raised) {
        if (exception) *exception = raised;
        return {};
    }
    return pf::Value::array({members});
}

}  // namespace

void KRXJSPlayer::stopActivePlayer() {
    if (_activePlayer) _activePlayer->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

// Asks for more when the list is nearly through and answers the state that follows. With 3 assets
// and index 2 the last one is playing, so the end action changes at once; with index 1 the request
// goes out but the end action stays until `nextAsset` leads to `markTheEnd`.
std::string KRXJSPlayer::decideWaiting() {
    if (!_loadAssetsActivity()) return kPlaying;
    if (_activePlayer && _activePlayer->mediaCount() == _activePlayer->mediaIndex() + 1)
        _activePlayer->setPlaylistEndAction(kHoldAtEnd);
    return kWaitingWhilePlaying;
}

// Serves a request that is already out: it may have been made on the next-to-last asset, and the
// one that has now begun is the last.
void KRXJSPlayer::markTheEnd() {
    if (_activePlayer && _activePlayer->mediaCount() == _activePlayer->mediaIndex() + 1)
        _activePlayer->setPlaylistEndAction(kHoldAtEnd);
}

// The list grows before the ordinary end action comes back, so the player never has that action
// while it still lacks the new assets.
void KRXJSPlayer::appendAssets(const pf::Value& assets) {
    if (!_activePlayer) return;
    _activePlayer->appendMediaList(assetListOf(assets));
    if (_activePlayer->playlistEndAction() == kHoldAtEnd) _activePlayer->setPlaylistEndAction(kOrdinaryEnd);
}

// Takes back both marks a request can leave on the player, the dynamic flag and the changed end
// action. Playback itself goes on with what the list holds.
void KRXJSPlayer::finishTheList() {
    if (!_activePlayer) return;
    _activePlayer->setIsPlaylistDynamic(false);
    _activePlayer->setPlaylistEndAction(kOrdinaryEnd);
}

// Goes through `discard`, so that the pop block does not post `spinnerPop` on top of the event
// being handled. A screen that is already gone only has its reference cleared.
void KRXJSPlayer::dropTheWaitScreen() {
    if (pf::Ref<KRXJSPlayerMoreAssetsSpinnerController> spinner = _moreAssetsSpinner.strongRef()) spinner->discard();
    _moreAssetsSpinner = nullptr;
}

void KRXJSPlayer::_registerPlaylistHandlers() {
    GXStateMachine& machine = *_playlistStateMachine;
    // The player owns the machine and the machine keeps the handlers, so a strong reference here
    // would close a cycle and neither would be freed.
    pf::Weak<KRXJSPlayer> weak(this);
    // Each handler answers the next state; a player object already gone leaves the state as it is.
    auto handler = [weak](std::function<std::string(KRXJSPlayer&, const pf::Value&)> body) {
        return [weak, body = std::move(body)](GXStateMachine& machine, const std::string&, const pf::Value& context,
                                              const pf::Value&) -> std::optional<std::string> {
            pf::Ref<KRXJSPlayer> self = weak.strongRef();
            if (!self) return machine.currentState();
            return body(*self, context);
        };
    };

    machine.registerHandlerForEventOnStateWithBlock("play", kNotPlaying, handler([](KRXJSPlayer& self, const pf::Value&) {
        // Raised before `decideWaiting`, because the request made there takes the number along.
        // Answers to requests of an earlier playback no longer match and are dropped.
        ++self._playlistID;
        return self.decideWaiting();
    }));
    machine.registerHandlerForEventOnStateWithBlock("nextAsset", kPlaying, handler([](KRXJSPlayer& self, const pf::Value&) {
        return self.decideWaiting();
    }));
    // A request is already out, so no second one is made here; only the end action may need
    // changing for the new current asset.
    machine.registerHandlerForEventOnStateWithBlock("nextAsset", kWaitingWhilePlaying,
                                                    handler([](KRXJSPlayer& self, const pf::Value&) {
                                                        self.markTheEnd();
                                                        return std::string(kWaitingWhilePlaying);
                                                    }));
    machine.registerHandlerForEventOnStatesWithBlock(
        "changeToAsset", {kPlaying, kWaitingWhilePlaying}, handler([](KRXJSPlayer& self, const pf::Value& asset) {
            if (self._activePlayer) self._activePlayer->setMediaAsCurrentlyPlayingAppendingTrackList(assetListOf(pf::Value::array({asset})));
            // The new number cuts off any answer still due for the list as it was. `decideWaiting`
            // comes last because it reads the player's index and count, which the calls around
            // this line change; it then sends a request of its own if one is needed.
            ++self._playlistID;
            if (self._activePlayer) self._activePlayer->nextMedia();
            return self.decideWaiting();
        }));
    machine.registerHandlerForEventOnStateWithBlock("end", kWaitingWhilePlaying, handler([](KRXJSPlayer& self, const pf::Value&) {
        // The wait screen is pushed first, so it is on the stack by the time the player's
        // presentation is taken away.
        self._setupSpinnerActivity();
        GXMediaPlayerManager::sharedInstance()->removePresentation();
        return std::string(kWaitingWithSpinner);
    }));
    // The playlist number stays as it is here, so an answer can still pass the number check after
    // a stop. None of the answer events has a handler for `notPlaying`, and the next `play` raises
    // the number.
    machine.registerHandlerForEventOnStatesWithBlock("stop", {kPlaying, kWaitingWhilePlaying, kWaitingWithSpinner},
                                                     handler([](KRXJSPlayer& self, const pf::Value&) {
                                                         self.dropTheWaitScreen();
                                                         return std::string(kNotPlaying);
                                                     }));
    machine.registerHandlerForEventOnStateWithBlock("jsAbort", kWaitingWhilePlaying, handler([](KRXJSPlayer& self, const pf::Value&) {
        self.finishTheList();
        return std::string(kPlaying);
    }));
    // The list has already run out in this state, so there is nothing to go on playing: the player
    // is stopped, where the same event during playback only finishes the list.
    machine.registerHandlerForEventOnStateWithBlock("jsAbort", kWaitingWithSpinner, handler([](KRXJSPlayer& self, const pf::Value&) {
        self.dropTheWaitScreen();
        self.stopActivePlayer();
        return std::string(kNotPlaying);
    }));
    machine.registerHandlerForEventOnStateWithBlock("jsSucceedWithAssets", kWaitingWhilePlaying,
                                                    handler([](KRXJSPlayer& self, const pf::Value& assets) {
                                                        self.appendAssets(assets);
                                                        return std::string(kPlaying);
                                                    }));
    machine.registerHandlerForEventOnStateWithBlock(
        "jsSucceedWithAssets", kWaitingWithSpinner, handler([](KRXJSPlayer& self, const pf::Value& assets) {
            // The order matters: the wait screen goes without running its block, the list grows,
            // and only then is the player presented again and moved on to the first new asset.
            self.dropTheWaitScreen();
            self.appendAssets(assets);
            if (self._activePlayer) {
                GXMediaPlayerManager::sharedInstance()->presentPlayer(self._activePlayer, pf::Value());
                self._activePlayer->nextMedia();
            }
            // A short batch can call for another request at once. One asset added to a list of 3
            // gives count 4 and index 3, again the last asset, so the machine goes to
            // `waitingWhilePlaying`.
            return self.decideWaiting();
        }));
    machine.registerHandlerForEventOnStateWithBlock("jsSucceedWithoutAssets", kWaitingWhilePlaying,
                                                    handler([](KRXJSPlayer& self, const pf::Value&) {
                                                        self.finishTheList();
                                                        return std::string(kPlaying);
                                                    }));
    machine.registerHandlerForEventOnStateWithBlock("jsSucceedWithoutAssets", kWaitingWithSpinner,
                                                    handler([](KRXJSPlayer& self, const pf::Value&) {
                                                        self.dropTheWaitScreen();
                                                        self.stopActivePlayer();
                                                        return std::string(kNotPlaying);
                                                    }));
    machine.registerHandlerForEventOnStateWithBlock("spinnerPop", kWaitingWithSpinner, handler([](KRXJSPlayer& self, const pf::Value&) {
        // The screen has left its stack by itself, so there is nothing to discard and the
        // reference is just cleared.
        self._moreAssetsSpinner = nullptr;
        self.stopActivePlayer();
        return std::string(kNotPlaying);
    }));
}

// True means that a request was handed to the context, not that the script has answered or even
// has the function. False leaves the machine in `playing`: no player, no context, or enough assets
// ahead.
bool KRXJSPlayer::_loadAssetsActivity() {
    pf::Ref<KRXJSContext> context = this->context();
    if (!_activePlayer || !context) return false;
    const uint64_t index = uint64_t(_activePlayer->mediaIndex());
    const uint64_t count = uint64_t(uint32_t(_activePlayer->mediaCount()));
    // Asks from the next-to-last asset on. With 5 assets, index 2 gives 4 < 5 and no request;
    // index 3 gives 5 < 5, which is false, so the script is asked.
    if (index + 2 < count) return false;
    const uint32_t requestID = _playlistID;
    pf::Ref<KRXJSPlayer> self(this);
    context->evaluate([self, requestID](JSContextRef js) {
        // The strong reference lasts only for this evaluation. The script may hold on to the
        // callback much longer, so its blocks know the player weakly.
        pf::Weak<KRXJSPlayer> weak(self.get());
        auto callback = pf::make<KRXJSCallback>(
            js, pf::DispatchQueue::main(),
            [weak, requestID](const pf::Value& parsed) {
                if (auto player = weak.strongRef()) player->loadMoreAssetsSucceeded(requestID, parsed);
            },
            1,
            [weak, requestID](const std::optional<std::string>&) {
                if (auto player = weak.strongRef()) player->loadMoreAssetsFailed(requestID);
            });
        callback->setParameterParsingBlock(parseAssets);
        JSValueRef raised = nullptr;
        const bool called = KRXJSCallFunctionAtPath(js, "krx.player.loadMoreAssets", pf::Value::array({pf::Value(callback)}),
                                                    nullptr, &raised);
        if (raised) {
            if (pf::Ref<KRXJSContext> context = self->context()) context->logException(js, raised);
        }
        // The player, the machine and the playlist number belong to the main thread, so the
        // outcome of the call is taken back there. If the number has changed meanwhile, the
        // outcome concerns an older list and is ignored; a call that did not go through ends the
        // wait with `jsAbort`.
        pf::DispatchQueue::main()->async([weak, requestID, called] {
            pf::Ref<KRXJSPlayer> player = weak.strongRef();
            if (!player || player->_playlistID != requestID) return;
            if (called) {
                if (player->_activePlayer) player->_activePlayer->setIsPlaylistDynamic(true);
            } else if (player->_playlistStateMachine) {
                player->_playlistStateMachine->postEvent("jsAbort");
            }
        });
    });
    return true;
}

// Turns the parsed members into assets on the main thread, after checking that the answer still
// belongs to the current list. `parsed` is the callback's argument list, so the members are in its
// first entry.
void KRXJSPlayer::loadMoreAssetsSucceeded(uint32_t requestID, const pf::Value& parsed) {
    if (requestID != _playlistID || !_playlistStateMachine) return;
    pf::Ref<KRXJSContext> context = this->context();
    pf::Ref<KRXFeedMerchant> merchant = context ? pf::dynamicCast<KRXFeedMerchant>(context->merchant()) : nullptr;
    pf::Value assets = pf::Value::array();
    for (const pf::Value& member : parsed[0].arrayValue()) {
        pf::IRef<GXMediaAsset> asset;
        if (auto xml = member.objectValueAs<KRXXMLElement>()) {
            pf::Ref<KRXFeedElement> element = KRXFeedElementFactory::elementWithXMLElementMerchantParent(*xml, merchant, nullptr);
            if (element) asset = assetForFeedElement(element);
        } else if (member.isDictionary()) {
            pf::Value dictionary = member;
            // The merchant has to be in the dictionary before the asset is built from it.
            if (merchant) merchant->assignToDictionary(dictionary);
            asset = pf::make<KRXVideoAsset>(dictionary);
        }
        if (asset) assets.append(asset.object());
    }
    // Members that gave no asset were left out above. If none remains, as with an empty array or
    // only unusable elements, the script's answer counts as "no more assets".
    if (assets.count()) _playlistStateMachine->postEventWithContext("jsSucceedWithAssets", assets);
    else _playlistStateMachine->postEvent("jsSucceedWithoutAssets");
}

// A late failure of an older request is dropped by its number. A current one lets the list play
// out or, with the wait screen up, stops the player.
void KRXJSPlayer::loadMoreAssetsFailed(uint32_t requestID) {
    if (requestID != _playlistID || !_playlistStateMachine) return;
    _playlistStateMachine->postEvent("jsAbort");
}

void KRXJSPlayer::_setupSpinnerActivity() {
    pf::Weak<KRXJSPlayer> weak(this);
    auto spinner = pf::make<KRXJSPlayerMoreAssetsSpinnerController>(
        [weak] {
            pf::Ref<KRXJSPlayer> player = weak.strongRef();
            if (player && player->_playlistStateMachine) player->_playlistStateMachine->postEvent("spinnerPop");
        },
        kMoreAssetsPopInterval);
    // The member is weak: once pushed, the screen is kept by its stack, and it may leave there
    // without the player's doing.
    _moreAssetsSpinner = spinner;
    pf::Ref<KRXJSContext> context = this->context();
    if (pf::Ref<GXControllerStack> stack = context ? context->applicationStack() : nullptr) stack->pushController(spinner);
}
