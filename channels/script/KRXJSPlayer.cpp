/*
 * Gives a page context its `krx.player` object and connects it with the application's video player
 * in both directions. Script functions and setters check their arguments inside the evaluation and
 * put off whatever changes playback until later. The other way round, player notifications become
 * calls of `krx.player` functions and, through the controller on top of the stack, of
 * `krx.nowPlaying` functions. `_activePlayer` is set while this channel's playback runs, and the
 * requests of the script depend on it. setup and tearDown run on the main queue, while fields that
 * other threads read are guarded by `_lock`.
 */
#include "channels/script/KRXJSPlayer.h"

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXCarrowMediaAssetInterface.h"
#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXInterstitial.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXFeedControllerJSMessaging.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSElement.h"
#include "channels/script/KRXJSNowPlaying.h"
#include "channels/script/KRXJSPlayerMoreAssetsSpinnerController.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXChapterGroupProvider.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaAssetRollInfo.h"
#include "media/model/GXMediaAssetSkipInfo.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMerchantInterface.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXTransportControl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXSubtitleOption.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cmath>
#include <set>

namespace {

constexpr const char* kPlayerClassName = "KRXPlayer";
constexpr const char* kFeedParserLog = "FEED_PARSER";
constexpr const char* kChapterGroupsChanged = "EventMediaAssetChapterGroupsChanged";
constexpr int32_t kStopWithReasonErrorCode = 326;

// Returns null so that a script function can set the exception and leave in one statement; setters
// call it and then return their own result.
JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// The kind of a script value as an error message names it.
std::string typeNameOf(JSContextRef js, JSValueRef value) {
    switch (JSValueGetType(js, value)) {
    case kJSTypeUndefined: return "undefined";
    case kJSTypeNull: return "null";
    case kJSTypeBoolean: return "Boolean";
    case kJSTypeNumber: return "Number";
    case kJSTypeString: return "String";
    default: break;
    }
    JSObjectRef object = JSValueToObject(js, value, nullptr);
    // Objects fall through the switch and are told apart here: a callback reads "Function", [1]
    // reads "Array" and a Date reads "Object".
    if (object && JSObjectIsFunction(js, object)) return "Function";
    if (JSValueIsArray(js, value)) return "Array";
    return "Object";
}

// One maker serves the players of all contexts, so it sits in a program-wide slot whose lock
// covers both installing and reading it.
struct OverlaySlot {
    std::mutex lock;
    KRXJSPlayer::OverlayViewMaker maker;
};
OverlaySlot& overlaySlot() {
    static OverlaySlot slot;
    return slot;
}

// Declared ahead because playerOf needs the class, while the class's own tables name functions
// that call playerOf.
JSClassRef playerClass();

// Callers allow for null, since a script can detach a function such as `stop` and call it on some
// other object.
KRXJSPlayer* playerOf(JSContextRef js, JSObjectRef object) {
    return KRXJSObjectGetPrivate<KRXJSPlayer>(js, object, playerClass());
}

pf::Ref<GXMediaPlayer> videoPlayer() { return GXMediaPlayerManager::sharedInstance()->videoPlayer(); }

// Only media asset elements are asked for their XML; another kind of element, or null, gives null.
pf::Ref<KRXXMLElement> xmlOfPageElement(const pf::Ref<KRXFeedElement>& element) {
    if (auto media = pf::dynamicCast<KRXFeedMediaAssetElement>(element)) return media->xml();
    return nullptr;
}

JSValueRef wrapXML(JSContextRef js, const pf::Ref<KRXXMLElement>& xml) {
    pf::Ref<KRXJSElement> wrapper =
        KRXJSElement::elementInContextWithElementWithSchema(js, xml, KRXBaseFeedDocumentFactory::krxSchema());
    return wrapper ? wrapper->jsObjectRef() : nullptr;
}

// The dictionaries a playback metadata list holds, leaving out empty ones.
pf::Value representationsOf(const pf::Value& list) {
    // A dictionary is taken as it is, roll and skip objects are asked for theirs, and an entry of
    // another kind leaves `representation` null and is dropped. [{}, "x", {"a": 1}] therefore
    // becomes [{"a": 1}].
    pf::Value result = pf::Value::array();
    for (const pf::Value& entry : list.arrayValue()) {
        pf::Value representation;
        if (entry.isDictionary()) {
            representation = entry;
        } else if (auto roll = entry.objectValueAs<GXMediaAssetRollInfo>()) {
            representation = roll->dictionaryRepresentation();
        } else if (auto skip = entry.objectValueAs<GXMediaAssetSkipInfo>()) {
            representation = skip->dictionaryRepresentation();
        }
        if (representation.isDictionary() && representation.count() > 0) result.append(std::move(representation));
    }
    return result;
}

// Null when there is no player or no media. Callers index the result without a check, so they
// count on a null value giving null for a key.
pf::Value playbackMetadataOfVideoPlayer() {
    pf::Ref<GXMediaPlayer> player = videoPlayer();
    pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
    return media ? media->playbackMetadata() : pf::Value();
}

// Script functions.

JSValueRef play(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSPlayer> player(playerOf(js, thisObject));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // The block holds the native player, so it survives until the block has run even if the script
    // object is collected first.
    if (player && context) context->addPostEvaluateBlock([player] { player->_play(); });
    return JSValueMakeUndefined(js);
}

JSValueRef stop(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSPlayer> player(playerOf(js, thisObject));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (player && context) context->addPostEvaluateBlock([player] { player->_stop(); });
    return JSValueMakeUndefined(js);
}

JSValueRef stopWithReason(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                          const JSValueRef arguments[], JSValueRef* exception) {
    // Arguments are checked before `this`, so a wrong call throws on whatever object it is made.
    // Arguments after the second are ignored.
    if (count < 2)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "stopWithReason: at least 2 arguments required. %zu arguments passed", count));
    // Positions are reported from one: stopWithReason("a", 5) complains that it expected argument
    // 2 to be string but got Number.
    for (size_t index = 0; index < 2; ++index) {
        if (!JSValueIsString(js, arguments[index]))
            return raise(exception,
                         KRXJSExceptionFromFormatString(js, "stopWithReason: expected argument %zu to be string but got %@",
                                                        index + 1, typeNameOf(js, arguments[index])));
    }
    // Copied into native strings now, because the script values need not outlive this call while
    // the block below runs after it.
    const std::string reason = KRXYXStringFromJSValue(js, arguments[0]).value_or("");
    const std::string suggestion = KRXYXStringFromJSValue(js, arguments[1]).value_or("");
    pf::Ref<KRXJSPlayer> player(playerOf(js, thisObject));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (player && context)
        context->addPostEvaluateBlock([player, reason, suggestion] { player->_stopWithReasonSuggestion(reason, suggestion); });
    return JSValueMakeUndefined(js);
}

JSValueRef playerSeekToTime(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "playerSeekToTime: 1 argument required, %zu arguments passed", count));
    const double seconds = JSValueToNumber(js, arguments[0], nullptr);
    // A value that reads as no number leaves the playhead where it is.
    if (std::isnan(seconds)) return JSValueMakeUndefined(js);
    // Playback is touched on the main queue, and which player is active is asked only there, since
    // it can change before the block runs. While the active player is not the video player, the
    // seek does nothing.
    pf::DispatchQueue::main()->async([seconds] {
        pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
        pf::Ref<GXMediaPlayer> active = manager->activePlayer();
        if (active && active == manager->videoPlayer()) active->setElapsedTime(seconds);
    });
    return JSValueMakeUndefined(js);
}

// Shared by both conversions, which answer at once instead of queuing work. Without an
// interstitial group the time comes back unchanged, so 90 stays 90 in either direction; with one,
// the group does the conversion. An argument that is no number, or NaN from the group, gives
// undefined.
JSValueRef convertTime(JSContextRef js, JSObjectRef thisObject, size_t count, const JSValueRef arguments[],
                       JSValueRef* exception, const char* name, bool grossToNet) {
    if (count != 1)
        return raise(exception,
                     KRXJSExceptionFromFormatString(js, "%@: 1 argument required, %zu arguments passed", name, count));
    double seconds = JSValueToNumber(js, arguments[0], nullptr);
    if (std::isnan(seconds)) return JSValueMakeUndefined(js);
    if (KRXJSPlayer* player = playerOf(js, thisObject)) {
        // interstitialGroup() returns a strong reference made under the lock, so the group stays
        // alive during the conversion even if another asset replaces it meanwhile.
        if (pf::IRef<KRXInterstitialGroupProvider> group = player->interstitialGroup())
            seconds = grossToNet ? group->netTimeForGrossTime(seconds) : group->grossTimeForNetTime(seconds);
    }
    if (std::isnan(seconds)) return JSValueMakeUndefined(js);
    return JSValueMakeNumber(js, seconds);
}

JSValueRef convertGrossToNetTime(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                                 const JSValueRef arguments[], JSValueRef* exception) {
    return convertTime(js, thisObject, count, arguments, exception, "convertGrossToNetTime", true);
}

JSValueRef convertNetToGrossTime(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                                 const JSValueRef arguments[], JSValueRef* exception) {
    return convertTime(js, thisObject, count, arguments, exception, "convertNetToGrossTime", false);
}

JSValueRef changeToAssetFailed(JSContextRef js, JSValueRef* exception, const std::string& message) {
    _KRXLog(3, kFeedParserLog, "%@", message);
    return raise(exception, KRXJSExceptionFromString(js, message));
}

JSValueRef changeToAsset(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                         const JSValueRef arguments[], JSValueRef* exception) {
    static const std::string kExpected = "changeToAsset parameter expects a video asset Element";
    // A missing, null or undefined argument gets the bare message. Other wrong values go on and
    // have their own text added: 5 ends in "instead got 5", {} in "instead got (null)".
    if (count != 1 || JSValueIsNull(js, arguments[0]) || JSValueIsUndefined(js, arguments[0]))
        return changeToAssetFailed(js, exception, kExpected);
    JSObjectRef object = JSValueToObject(js, arguments[0], nullptr);
    // Takes in the exception of the lookup, which is dropped because the message built below is
    // raised in its place.
    JSValueRef notAnElement = nullptr;
    pf::Ref<KRXJSElement> element =
        object ? KRXJSElement::elementFromValueInContextException(object, js, &notAnElement) : nullptr;
    if (!element) {
        // A number, text or truth value names itself; a plain object has no native value.
        std::string native = "(null)";
        if (!JSValueIsObject(js, arguments[0])) native = KRXYXStringFromJSValue(js, arguments[0]).value_or("(null)");
        return changeToAssetFailed(js, exception, kExpected + " instead got " + native);
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Ref<KRXJSPlayer> player(playerOf(js, thisObject));
    pf::Ref<KRXXMLElement> xml = element->xmlElement();
    if (!context || !player || !xml) return JSValueMakeUndefined(js);
    // Built while still inside the context, because it reads the script's XML. It gets no parent
    // and so stands outside the page's element tree.
    pf::Ref<KRXFeedElement> pageElement = KRXFeedElementFactory::elementWithXMLElementMerchantParent(
        *xml, pf::dynamicCast<KRXFeedMerchant>(context->merchant()), nullptr);
    if (!pageElement) return JSValueMakeUndefined(js);
    // The asset is made only after the evaluation, and an element no asset can be made from ends
    // here without an event; assetForFeedElement has logged it by then.
    context->addPostEvaluateBlock([player, pageElement] {
        if (pf::IRef<GXMediaAsset> asset = KRXJSPlayer::assetForFeedElement(pageElement)) player->_changeToAsset(asset);
    });
    return JSValueMakeUndefined(js);
}

JSValueRef observeTimedMetadataKeys(JSContextRef js, JSObjectRef, JSObjectRef thisObject, size_t count,
                                    const JSValueRef arguments[], JSValueRef*) {
    KRXJSPlayer* player = playerOf(js, thisObject);
    if (!player) return JSValueMakeUndefined(js);
    // A call without arguments keeps the keys of an earlier call: after
    // observeTimedMetadataKeys("a"), observeTimedMetadataKeys() still filters by "a". If no keys
    // were ever given, all items are reported.
    if (count > 0) {
        JSValueRef ignored = nullptr;
        player->setTimedMetatadataKeys(KRXYXArrayFromJSValues(js, count, arguments, &ignored));
    }
    // Raised last, so a notification handler that sees the flag also finds the keys.
    player->setShouldObserveTimedMetadata(true);
    return JSValueMakeUndefined(js);
}

// Script values.

JSValueRef currentPlaybackRate(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    pf::Ref<GXMediaPlayer> player = videoPlayer();
    return JSValueMakeNumber(js, player ? player->rate() : 0);
}

JSValueRef currentPlaybackDate(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Ref<GXMediaPlayer> player = videoPlayer();
    std::optional<pf::Date> date = player ? player->playbackDate() : std::nullopt;
    return KRXJSValueFromYXObject(js, date ? pf::Value(*date) : pf::Value(), exception);
}

// Answers true on every path, which tells JavaScriptCore that the assignment was dealt with, so no
// ordinary property called `overlay` appears on the object.
bool setOverlay(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef value, JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return true;
    KRXJSPlayer::OverlayControl control;
    // For null or undefined `control` stays empty, and the block at the end then takes the present
    // overlay away.
    if (!JSValueIsNull(js, value) && !JSValueIsUndefined(js, value)) {
        KRXJSPlayer::OverlayViewMaker maker;
        {
            // The maker is copied under the lock and called after its release, so a maker that
            // runs long or installs another one does not block on this lock.
            std::lock_guard guard(overlaySlot().lock);
            maker = overlaySlot().maker;
        }
        if (!maker) return true;
        // Two steps: the maker reads the script value here, where it is valid, and the control it
        // returns produces the overlay after the evaluation.
        control = maker(js, value, exception);
        // An exception or an empty control leaves the present overlay in place; only an explicit
        // null or undefined removes it.
        if (exception && *exception) return true;
        if (!control) return true;
    }
    context->addPostEvaluateBlock([control] {
        GXMediaPlayerManager::sharedInstance()->setJavascriptOverlay(control ? control() : nullptr);
    });
    return true;
}

bool setSubtitleTrackFilters(JSContextRef js, JSObjectRef object, JSStringRef name, JSValueRef value,
                             JSValueRef* exception) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Ref<KRXJSPlayer> player(playerOf(js, object));
    if (!context || !player) return true;
    // A variable of its own, because `exception` may be null and the code still has to know
    // whether the conversion failed.
    JSValueRef raised = nullptr;
    pf::Value filter = KRXYXObjectFromJSValue(js, value, &raised);
    if (raised) {
        if (exception) *exception = raised;
        return true;
    }
    // Assigning null has the same effect as deleting the property.
    if (filter.isNull()) {
        context->addPostEvaluateBlock([player] { player->_clearSubtitleFilter(); });
        return true;
    }
    if (!filter.isDictionary()) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@: expected argument 1 to be a dictionary but got %@",
                                                        KRXYXStringFromJSString(name), typeNameOf(js, value)));
        return true;
    }
    // Entries that are not strings are skipped without an error: ["en", 3] keeps "en" alone.
    std::vector<std::string> languages;
    for (const pf::Value& language : filter["languages"].arrayValue())
        if (language.isString()) languages.push_back(language.stringValue());
    // Switching subtitles off stays possible unless the script gives a value that says otherwise.
    const bool allowsOff = filter["allowsOffOption"].isNumber() ? filter["allowsOffOption"].boolValue() : true;
    // `mutable` because the list is moved out of the block when it runs.
    context->addPostEvaluateBlock([player, languages = std::move(languages), allowsOff]() mutable {
        player->_setSubtitleFilterWithLanguagesAndAllowsOffOption(std::move(languages), allowsOff);
    });
    return true;
}

bool deleteProperty(JSContextRef js, JSObjectRef object, JSStringRef name, JSValueRef*) {
    // False is returned for the handled name too, so JavaScriptCore carries on with its own
    // deletion; clearing the filter is only a side effect.
    if (KRXYXStringFromJSString(name) != "subtitleTrackFilters") return false;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    pf::Ref<KRXJSPlayer> player(playerOf(js, object));
    if (context && player) context->addPostEvaluateBlock([player] { player->_clearSubtitleFilter(); });
    return false;
}

// currentItem and its ratingsInfo read the video player's current item.

JSValueRef itemDuration(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    pf::Ref<GXMediaPlayer> player = videoPlayer();
    return JSValueMakeNumber(js, player ? player->duration() : 0);
}

// Builds the object from whatever the metadata holds and leaves out the parts that are missing or
// empty. With nothing but a watched time of 30 the result is {"watchedTime": 30}; with no part at
// all a null value is converted instead of an empty object.
JSValueRef itemMetricsData(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    const pf::Value metadata = playbackMetadataOfVideoPlayer();
    pf::Value metrics = pf::Value::dictionary();
    pf::Value rolls = representationsOf(metadata[GXMediaAssetPreMidPostRollInfo]);
    if (rolls.count()) metrics.setObjectForKey(std::move(rolls), "rollInfo");
    pf::Value skips = representationsOf(metadata[GXMediaAssetSkipInfoKey]);
    if (skips.count()) metrics.setObjectForKey(std::move(skips), "skipInfo");
    const std::pair<const char*, const char*> times[] = {
        {GXMediaAssetUpNextStartTime, "upNextStartTime"},
        {GXMediaAssetWatchedTime, "watchedTime"},
        {GXMediaAssetFeatureStartTime, "featureStartTime"},
        {GXMediaAssetFeatureDuration, "featureDuration"},
    };
    // Null is tested besides presence, so a key stored without a value does not show up in the
    // script's object.
    for (const auto& [key, name] : times)
        if (metadata.containsKey(key) && !metadata[key].isNull()) metrics.setObjectForKey(metadata[key], name);
    return KRXJSValueFromYXObject(js, metrics.count() ? metrics : pf::Value(), exception);
}

JSValueRef itemAdvisoryInfo(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    pf::Value advisories = representationsOf(playbackMetadataOfVideoPlayer()[GXMediaAssetAdvisoryInfo]);
    return KRXJSValueFromYXObject(js, advisories.count() ? advisories : pf::Value(), exception);
}

// Serves the three rating getters, which hand on the stored value without checking its type.
JSValueRef metadataValue(JSContextRef js, const char* key, JSValueRef* exception) {
    return KRXJSValueFromYXObject(js, playbackMetadataOfVideoPlayer()[key], exception);
}
JSValueRef ratingImageURL(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    return metadataValue(js, GXMediaAssetRatingImageURL, exception);
}
JSValueRef ratingTag(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    return metadataValue(js, GXMediaAssetRatingTag, exception);
}
JSValueRef shouldShowRatingOverlay(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef* exception) {
    return metadataValue(js, GXMediaAssetShowRatingsOverlay, exception);
}

constexpr JSPropertyAttributes kFixedReadOnly = kJSPropertyAttributeReadOnly | kJSPropertyAttributeDontDelete;

// A class of read-only values only; `values` ends with an empty entry and outlives the class.
JSClassRef valuesClass(const char* name, const JSStaticValue* values) {
    // The getters of these classes read the shared video player and not their object, so the
    // objects carry no private data and the class needs no finalizer.
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = name;
    definition.staticValues = values;
    return JSClassCreate(&definition);
}

JSClassRef ratingsInfoClass() {
    static const JSStaticValue values[] = {
        {"ratingImageURL", ratingImageURL, nullptr, kJSPropertyAttributeReadOnly},
        {"ratingTag", ratingTag, nullptr, kJSPropertyAttributeReadOnly},
        {"shouldShowRatingOverlay", shouldShowRatingOverlay, nullptr, kJSPropertyAttributeReadOnly},
        {nullptr, nullptr, nullptr, 0},
    };
    // Made once, on first use, and kept for the life of the program, so the objects of all
    // contexts share it.
    static JSClassRef jsClass = valuesClass("ratingsInfo", values);
    return jsClass;
}

JSClassRef currentItemClass() {
    static const JSStaticValue values[] = {
        {"duration", itemDuration, nullptr, kJSPropertyAttributeReadOnly},
        {"metricsData", itemMetricsData, nullptr, kJSPropertyAttributeReadOnly},
        {"advisoryInfo", itemAdvisoryInfo, nullptr, kJSPropertyAttributeReadOnly},
        {nullptr, nullptr, nullptr, 0},
    };
    static JSClassRef jsClass = valuesClass("currentItem", values);
    return jsClass;
}

JSClassRef playerClass() {
    // The tables are static because the class refers to them, and the initializer runs once even
    // when several threads ask first. `overlay` and `subtitleTrackFilters` have a setter but no
    // getter, so the native side does not report back what was assigned. The finalizer deals with
    // the native player that each object carries.
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"observeTimedMetadataKeys", observeTimedMetadataKeys, kJSPropertyAttributeNone},
            {"changeToAsset", changeToAsset, kJSPropertyAttributeNone},
            {"playerSeekToTime", playerSeekToTime, kJSPropertyAttributeNone},
            {"convertGrossToNetTime", convertGrossToNetTime, kJSPropertyAttributeNone},
            {"convertNetToGrossTime", convertNetToGrossTime, kJSPropertyAttributeNone},
            {"stopWithReason", stopWithReason, kJSPropertyAttributeNone},
            {"stop", stop, kJSPropertyAttributeNone},
            {"play", play, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        static const JSStaticValue values[] = {
            {"currentPlaybackRate", currentPlaybackRate, nullptr, kJSPropertyAttributeReadOnly},
            {"currentPlaybackDate", currentPlaybackDate, nullptr, kJSPropertyAttributeReadOnly},
            {"overlay", nullptr, setOverlay, kJSPropertyAttributeNone},
            {"subtitleTrackFilters", nullptr, setSubtitleTrackFilters, kJSPropertyAttributeNone},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kPlayerClassName;
        definition.staticFunctions = functions;
        definition.staticValues = values;
        definition.deleteProperty = deleteProperty;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// A plain object whose fixed, read-only properties hold their own names.
JSObjectRef namesObject(JSContextRef js, std::initializer_list<const char*> names) {
    JSObjectRef object = JSObjectMake(js, nullptr, nullptr);
    for (const char* name : names) KRXJSSetProperty(js, object, name, KRXJSValueMakeString(js, name), kFixedReadOnly, nullptr);
    return object;
}

// The names of the player's states the script hears, by state; none for the states it does not.
std::optional<std::string> stateName(int32_t state) {
    // Two speeds in each direction share one name. The stopped state is missing because
    // _playerStateChanged handles it by itself while a playback is active; a stop at another time
    // gets no name and is dropped there.
    switch (state) {
    case kGXMediaPlayerStatePaused: return "Paused";
    case kGXMediaPlayerStateLoading: return "Loading";
    case kGXMediaPlayerStatePlaying: return "Playing";
    case kGXMediaPlayerStateFastForwardLevel1:
    case kGXMediaPlayerStateSlowForwardLevel1: return "FastForwarding";
    case kGXMediaPlayerStateRewindLevel1:
    case kGXMediaPlayerStateSlowRewindLevel1: return "Rewinding";
    default: return std::nullopt;
    }
}

std::string stopReasonName(const pf::Value& reason) {
    // A missing reason and a number without a case, such as 4, both reach the script as "other".
    if (!reason.isNumber()) return "other";
    switch (reason.intValue()) {
    case 1: return "error";
    case 2: return "playedToEnd";
    case 3: return "FFToEnd";
    case 7: return "stopped";
    default: return "other";
    }
}

pf::IRef<GXMediaAsset> assetOfObject(pf::Object* object) {
    // The reference joins the counted object with a pointer to its asset interface. A null object
    // is fine, since dynamic_cast gives null for it.
    if (auto* asset = dynamic_cast<GXMediaAsset*>(object)) return pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(object), asset);
    return nullptr;
}

pf::IRef<GXMediaAsset> assetOfValue(const pf::Value& value) { return assetOfObject(value.objectValue().get()); }

// The dictionary the script is given for one timed metadata item.
pf::Value dictionaryOfMetadataItem(const PFMetadataItem& item) {
    pf::Value dictionary = pf::Value::dictionary({{"key", item.key()}});
    // Only the forms of the value that the item has are added, so the members differ from item to
    // item while "key" is there each time.
    for (const char* key : {"stringValue", "numberValue", "dateValue", "dataValue"}) {
        pf::Value value = item.valueForKey(key);
        if (!value.isNull()) dictionary.setObjectForKey(std::move(value), key);
    }
    if (item.extraAttributes().count()) dictionary.setObjectForKey(item.extraAttributes(), "extraAttributes");
    return dictionary;
}

constexpr int kMetadataStatusLoaded = 2;

}  // namespace

// KRXJSPlayer

KRXJSPlayer::KRXJSPlayer() : _timedMetadataCondition(std::make_shared<pf::ClockCondition>()) {}

KRXJSPlayer::~KRXJSPlayer() = default;

// Affects later assignments only; an overlay already queued keeps the control the previous maker
// returned.
void KRXJSPlayer::setOverlayViewMaker(OverlayViewMaker maker) {
    std::lock_guard guard(overlaySlot().lock);
    overlaySlot().maker = std::move(maker);
}

pf::IRef<GXMediaAsset> KRXJSPlayer::assetForFeedElement(const pf::Ref<KRXFeedElement>& element) {
    auto media = pf::dynamicCast<KRXFeedMediaAssetElement>(element);
    // Asked first, because it may claim an element that the branches below would also take. Once
    // it has claimed one, a failure ends in null and there is no second try as a plain audio or
    // video asset.
    if (media && KRXCarrowMediaAssetInterface::shouldUseCarrowMediaAsset(*media)) {
        pf::IRef<GXMediaAsset> asset = KRXCarrowMediaAssetInterface::assetWithFeedElement(media);
        if (!asset) _KRXLog(3, kKRXJSLogComponent, "No Duzuraz asset can be made for %@", media->url().value_or(""));
        return asset;
    }
    if (auto audio = pf::dynamicCast<KRXFeedAudioAssetElement>(element)) {
        pf::Ref<KRXAudioAsset> asset = KRXAudioAsset::assetWithFeedElement(audio);
        if (!asset) _KRXLog(3, kKRXJSLogComponent, "No audio asset can be made for %@", audio->url().value_or(""));
        return asset;
    }
    if (auto video = pf::dynamicCast<KRXFeedVideoAssetElement>(element)) return pf::make<KRXVideoAsset>(video);
    // Also reached for a null element, which is logged with an empty type.
    _KRXLog(3, kKRXJSLogComponent, "No media asset can be made of a %@ element", element ? element->type() : std::string());
    return nullptr;
}

// Returns a strong reference made under the lock, so a caller on another thread can go on using
// the context even if tearDown clears the field in the meantime.
pf::Ref<KRXJSContext> KRXJSPlayer::context() const {
    std::lock_guard guard(_lock);
    return _context;
}

void KRXJSPlayer::setContext(pf::Ref<KRXJSContext> context) {
    std::lock_guard guard(_lock);
    _context = std::move(context);
}

bool KRXJSPlayer::shouldObserveTimedMetadata() const {
    std::lock_guard guard(_lock);
    return _shouldObserveTimedMetadata;
}

void KRXJSPlayer::setShouldObserveTimedMetadata(bool observe) {
    std::lock_guard guard(_lock);
    _shouldObserveTimedMetadata = observe;
}

std::optional<pf::Value> KRXJSPlayer::timedMetadataKeys() const {
    std::lock_guard guard(_lock);
    return _timedMetadataKeys;
}

void KRXJSPlayer::setTimedMetatadataKeys(std::optional<pf::Value> keys) {
    std::lock_guard guard(_lock);
    _timedMetadataKeys = std::move(keys);
}

pf::IRef<KRXInterstitialGroupProvider> KRXJSPlayer::interstitialGroup() const {
    std::lock_guard guard(_lock);
    return _interstitialGroup;
}

pf::Ref<pf::DispatchQueue> KRXJSPlayer::timedMetadataQueue() {
    std::lock_guard guard(_lock);
    // Made on first need, so a player that never handles timed metadata has no queue. The lock
    // keeps two callers from making one each.
    if (!_timedMetadataQueue) _timedMetadataQueue = pf::DispatchQueue::serial("Time metadata collection queue");
    return _timedMetadataQueue;
}

pf::Ref<KRXJSPlayerMoreAssetsSpinnerController> KRXJSPlayer::moreAssetsSpinner() const {
    return _moreAssetsSpinner.strongRef();
}

void KRXJSPlayer::_jsFinalize() {
    // The script object is going away, so the pointer is cleared at once. The rest waits for the
    // main queue, because a JavaScriptCore finalizer runs during garbage collection and must not
    // call back into the engine; `self` keeps the native player alive until then.
    _jsObject = nullptr;
    pf::Ref<KRXJSPlayer> self(this);
    pf::DispatchQueue::main()->async([self] { self->tearDown(); });
}

void KRXJSPlayer::setup() {
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    // These observations name the video player as sender, so the same notifications from other
    // players do not arrive. They are tied to the player that exists at this moment.
    if (pf::Ref<GXMediaPlayer> player = videoPlayer()) {
        const pf::Object* sender = player.get();
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerStateChanged, GXMPStateChanged, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerStartedBuffering, GXMediaPlayerStartedBuffering, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerBufferSufficientToPlay,
                                              GXMediaPlayerBufferSufficientToPlay, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerPlaybackError, GXMediaPlayerPlaybackError, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerQualityOfServiceReport,
                                              GXMediaPlayerQualityOfServiceReport, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerCurrentAssetChanged, GXMPCurrentAssetChanged, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerPlaybackEnded, GXMPPlaybackEnded, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerWillStop, GXMPWillStop, sender);
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerAssetHasTimedMetadata,
                                              GXMediaPlayerPeriodicMetadataChanged, sender);
    }
    // From here on no sender is named. The handlers for stalls and for related playback options
    // check for themselves whose playback is meant.
    center->addObserverSelectorNameObject(this, &KRXJSPlayer::_playerStalledDuringPlayback,
                                          GXMediaAssetStalledDuringPlaybackNotification, nullptr);
    center->addObserverSelectorNameObject(this, &KRXJSPlayer::_transportControlsChanged, TransportControlDisplayed, nullptr);
    center->addObserverSelectorNameObject(this, &KRXJSPlayer::_transportControlsChanged, TransportControlHidden, nullptr);
    center->addObserverSelectorNameObject(this, &KRXJSPlayer::_willPresentRelatedPlaybackOptions,
                                          GXMediaPlayerControllerWillPresentRelatedPlaybackOptions, nullptr);
    setShouldObserveTimedMetadata(false);
    // Before this line and after tearDown there is no machine, which is why each postEvent in this
    // class tests the pointer first.
    _playlistStateMachine = pf::make<GXStateMachine>("jsplayer.playlist", "notPlaying", true);
    _registerPlaylistHandlers();
}

void KRXJSPlayer::tearDown() {
    // Observers go first, so no notification starts new work while the rest is taken down. The
    // metadata jobs are cancelled next, and then the context they would call is dropped, under the
    // lock because they read it from their own queue.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    cancelTimedMetadataJobs();
    {
        std::lock_guard guard(_lock);
        _context = nullptr;
        _interstitialGroup = nullptr;
    }
    _activePlayer = nullptr;
    _chapterGroupsSender = nullptr;
    if (_playlistStateMachine) _playlistStateMachine->deregisterHandlers();
    _playlistStateMachine = nullptr;
}

// Notifications

bool KRXJSPlayer::_isNotificationForMyMerchant(pf::Notification* notification) const {
    // The asset named in the notification comes before the sender's current media, since the two
    // can differ while the player moves from one item to the next.
    pf::IRef<GXMediaAsset> asset = assetOfValue(notification->userInfo()[GXMediaAssetKey]);
    if (!asset) {
        if (auto* player = dynamic_cast<GXMediaPlayer*>(notification->object())) asset = player->media();
    }
    if (!asset) return false;
    pf::IRef<GXMerchantInterface> merchant = asset->merchant();
    pf::Ref<KRXJSContext> context = this->context();
    if (!merchant || !context || !context->merchant()) return false;
    std::optional<std::string> identifier = merchant->identifier();
    // An asset without an identifier never matches, not even when the context's merchant has none
    // either, because presence is tested before equality.
    return identifier && identifier == context->merchant()->identifier();
}

void KRXJSPlayer::callPlayerFunction(const std::string& name, const pf::Value& arguments) {
    // Once tearDown has cleared the context the call is dropped, so late notifications do no harm.
    if (pf::Ref<KRXJSContext> context = this->context()) context->callFunctionWithArguments("krx.player." + name, arguments);
}

void KRXJSPlayer::_playerStateChanged(pf::Notification* notification) {
    auto* sender = dynamic_cast<GXMediaPlayer*>(notification->object());
    if (!sender) return;
    const int32_t state = sender->playerState();
    // Handled ahead of the merchant check, because a stopped player may have no media left to
    // check. That `_activePlayer` is set already shows that the playback was this channel's.
    if (state == kGXMediaPlayerStateStopped && _activePlayer) {
        const double elapsed = sender->elapsedTime();
        _updateAsset(sender->media());
        _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.playerStateChanged");
        _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.didStopPlaying");
        // The order is part of what the script sees: the asset is up to date, then comes the state
        // change to "Stopped", then didStopPlaying.
        callPlayerFunction("playerStateChanged", pf::Value::array({"Stopped", elapsed}));
        callPlayerFunction("didStopPlaying", pf::Value::array());
        _sendNowPlayingNotificationWithArguments("krx.nowPlaying.didStopPlaying", pf::Value::array());
        // With this cleared, a second stop notification does not repeat the calls above, and play,
        // stop and filter requests that arrive late do nothing.
        _activePlayer = nullptr;
        if (_playlistStateMachine) _playlistStateMachine->postEvent("stop");
        return;
    }
    // The player now shows something that does not belong to this channel. The script's hold on it
    // ends here, without a call.
    if (!_isNotificationForMyMerchant(notification)) {
        _activePlayer = nullptr;
        return;
    }
    std::optional<std::string> name = stateName(state);
    // States without a name are left out before `_activePlayer` is looked at, so a playback begins
    // with its first named state.
    if (!name) return;
    // Start of a playback. If it begins by loading, the script gets willStartPlaying first and
    // then playerStateChanged("Loading", elapsed) from the lines at the end; later states bring
    // only the second call.
    if (!_activePlayer) {
        _activePlayer = pf::Ref<GXMediaPlayer>(sender);
        // Published before the calls, so that willStartPlaying can already read
        // `krx.player.asset`.
        _updateAsset(sender->media());
        _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.willStartPlaying");
        callPlayerFunction("willStartPlaying", pf::Value::array());
        _sendNowPlayingNotificationWithArguments("krx.nowPlaying.willStartPlaying", pf::Value::array());
        if (_playlistStateMachine) _playlistStateMachine->postEvent("play");
    } else {
        _updateAsset(sender->media());
    }
    const double elapsed = sender->elapsedTime();
    _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.playerStateChanged");
    callPlayerFunction("playerStateChanged", pf::Value::array({*name, elapsed}));
    _sendNowPlayingNotificationWithArguments("krx.nowPlaying.playerStateChanged", pf::Value::array({*name, elapsed}));
}

void KRXJSPlayer::_playerStartedBuffering(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.onStartBuffering");
    callPlayerFunction("onStartBuffering",
                       pf::Value::array({notification->userInfo()[GXMediaPlayerBufferingPlayheadLocationKey]}));
}

void KRXJSPlayer::_playerBufferSufficientToPlay(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.onBufferSufficientToPlay");
    callPlayerFunction("onBufferSufficientToPlay", pf::Value::array());
}

void KRXJSPlayer::_playerPlaybackError(pf::Notification* notification) {
    // `_activePlayer` takes the place of the merchant check: an error counts only during a
    // playback of this channel.
    if (!_activePlayer) return;
    pf::Value reason;
    // Only a failure reason that is text is passed on. Without an error or such a text the script
    // gets onPlaybackError with a null value.
    if (auto error = notification->userInfo()[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>()) {
        const pf::Value& text = error->userInfo()[pf::PFLocalizedFailureReasonErrorKey];
        if (text.isString()) reason = text;
    }
    callPlayerFunction("onPlaybackError", pf::Value::array({reason}));
}

void KRXJSPlayer::_playerStalledDuringPlayback(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    pf::Ref<GXMediaPlayer> video = manager->videoPlayer();
    // Stalls are observed from any sender and the position comes from the video player, so that
    // player has to be the active one as well.
    if (!video || manager->activePlayer() != video) return;
    callPlayerFunction("onStallDuringPlayback", pf::Value::array({video->elapsedTime()}));
}

void KRXJSPlayer::_playerQualityOfServiceReport(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    const pf::Value& report = notification->userInfo()[GXMediaQualityOfServiceReportKey];
    if (report.isNull()) return;
    callPlayerFunction("onQualityOfServiceReport", pf::Value::array({report}));
}

void KRXJSPlayer::_playerCurrentAssetChanged(pf::Notification*) {
    if (!_activePlayer) return;
    // The new media is published before the script hears of the change, and the playlist machine
    // is told last.
    _updateAsset(_activePlayer->media());
    _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.currentAssetChanged");
    callPlayerFunction("currentAssetChanged", pf::Value::array());
    _sendNowPlayingNotificationWithArguments("krx.nowPlaying.currentAssetChanged", pf::Value::array());
    if (_playlistStateMachine) _playlistStateMachine->postEvent("nextAsset");
}

void KRXJSPlayer::_playerPlaybackEnded(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    // The end of an item concerns only the playlist machine; the script gets no call from here.
    if (_playlistStateMachine) _playlistStateMachine->postEvent("end");
}

void KRXJSPlayer::_playerWillStop(pf::Notification* notification) {
    if (!_isNotificationForMyMerchant(notification)) return;
    auto* sender = dynamic_cast<GXMediaPlayer*>(notification->object());
    const double elapsed = sender ? sender->elapsedTime() : 0;
    // Observing metadata lasts for one playback. Waiting jobs are cancelled, and the flag and keys
    // are reset, so the script has to call observeTimedMetadataKeys again for the next one.
    cancelTimedMetadataJobs();
    {
        std::lock_guard guard(_lock);
        _shouldObserveTimedMetadata = false;
        _timedMetadataKeys = std::nullopt;
    }
    const std::string reason = stopReasonName(notification->userInfo()[GXMediaAssetChangeReasonKey]);
    _KRXLog(5, kKRXJSLogComponent, "Calling krx.player.playerWillStop with reason: %@", reason);
    callPlayerFunction("playerWillStop", pf::Value::array({elapsed, reason}));
    // The same event has different names on the two objects: playerWillStop on `krx.player` and
    // willStopPlaying on `krx.nowPlaying`.
    _sendNowPlayingNotificationWithArguments("krx.nowPlaying.willStopPlaying", pf::Value::array({elapsed, reason}));
}

void KRXJSPlayer::_transportControlsChanged(pf::Notification* notification) {
    // One handler serves both notifications, and the name tells them apart.
    const char* function = notification->name() == TransportControlDisplayed ? "onTransportControlsDisplayed"
                                                                             : "onTransportControlsHidden";
    callPlayerFunction(function, pf::Value::array({notification->userInfo()["TransportControlAnimationDuration"]}));
}

void KRXJSPlayer::_willPresentRelatedPlaybackOptions(pf::Notification* notification) {
    auto* controller = dynamic_cast<GXMediaPlayerController*>(notification->object());
    // The notification comes from any player screen, so the controller has to show the very player
    // this channel is using.
    if (!controller || !_activePlayer || controller->player() != _activePlayer) return;
    // With a next item already set, the playlist is left to go on; only without one is the machine
    // told to give up.
    if (_activePlayer->upNextMedia()) return;
    if (_playlistStateMachine) _playlistStateMachine->postEvent("jsAbort");
}

void KRXJSPlayer::_playerAssetHasTimedMetadata(pf::Notification* notification) {
    // The flag is tested first, so without a request from the script no metadata is gathered or
    // loaded.
    if (!shouldObserveTimedMetadata() || !_isNotificationForMyMerchant(notification)) return;
    auto* source = dynamic_cast<HNTessivarDataRetrieval*>(notification->object());
    if (!source) return;
    std::vector<pf::Ref<PFMetadataItem>> all;
    for (const pf::Value& entry : source->timedMetadata().arrayValue())
        if (auto item = entry.objectValueAs<PFMetadataItem>()) all.push_back(item);
    std::vector<pf::Ref<PFMetadataItem>> items;
    std::optional<pf::Value> keys = timedMetadataKeys();
    // The items follow the order of the keys and not of their arrival: keys ["b", "a"] give all
    // "b" items first, and a key listed twice brings its items twice. An empty key list counts as
    // none and lets everything through.
    if (keys && keys->count()) {
        for (const pf::Value& key : keys->arrayValue()) {
            std::vector<pf::Ref<PFMetadataItem>> found = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(all, key, "");
            items.insert(items.end(), found.begin(), found.end());
        }
    } else {
        items = std::move(all);
    }
    if (items.empty()) return;

    // One job per batch, in order on the serial queue. A value that has not loaded within the
    // time-out is left out, so a stuck value never holds back its batch or later ones.
    const uint64_t generation = _timedMetadataGeneration.load();
    pf::Ref<KRXJSPlayer> self(this);
    // Captured on its own, because a completion handler may come after the time-out, when the
    // player itself could be gone.
    std::shared_ptr<pf::ClockCondition> condition = _timedMetadataCondition;
    timedMetadataQueue()->async([self, generation, condition, items = std::move(items)] {
        // A batch remembers the generation it was queued in. If that was 3 and a cancel raises the
        // counter to 4, this batch and all earlier ones stop at their next check.
        auto cancelled = [&] { return self->_timedMetadataGeneration.load() != generation; };
        pf::Value results = pf::Value::array();
        for (const pf::Ref<PFMetadataItem>& item : items) {
            if (cancelled()) return;
            if (item->statusOfValueForKeyError("value") != kMetadataStatusLoaded) {
                // The deadline is set for each item, not for the batch, so three values that never
                // load hold the queue for up to three time-outs.
                const double deadline = pf::Clock::currentUptime() + kTimedMetadataLoadTimeout;
                // Shared with the completion handler, which may run after this round of the loop
                // has ended.
                auto done = std::make_shared<std::atomic<bool>>(false);
                item->loadValuesAsynchronouslyForKeysCompletionHandler({"value"}, [done, condition] {
                    {
                        // Set under the condition's lock. Otherwise the load could finish between
                        // the waiting job's test and its sleep, and the wake-up would be missed.
                        std::lock_guard guard(condition->mutex());
                        done->store(true);
                    }
                    condition->notifyAll();
                });
                std::unique_lock lock(condition->mutex());
                // Ends on a load, a cancel or the deadline. The result is not looked at, because
                // the checks that follow ask again for the cancel and for the item's status.
                condition->waitUntil(lock, deadline, [&] { return done->load() || cancelled(); });
            }
            if (cancelled()) return;
            if (item->statusOfValueForKeyError("value") == kMetadataStatusLoaded)
                results.append(dictionaryOfMetadataItem(*item));
        }
        if (cancelled()) return;
        // Called even if no value could be loaded; the script then gets an empty array. The
        // context is fetched only now, so a torn-down player calls nothing.
        if (pf::Ref<KRXJSContext> context = self->context())
            context->callFunctionWithArguments("krx.player.onTimedMetadataChanged", results);
    });
}

void KRXJSPlayer::cancelTimedMetadataJobs() {
    // Jobs still queued or waiting for a value end without calling the script. Raised under the
    // condition's lock, so a job about to wait sees it or is woken.
    {
        std::lock_guard guard(_timedMetadataCondition->mutex());
        _timedMetadataGeneration.fetch_add(1);
    }
    _timedMetadataCondition->notifyAll();
}

void KRXJSPlayer::_chapterGroupsChanged(pf::Notification* notification) {
    pf::IRef<GXMediaAsset> asset = assetOfObject(notification->object());
    // For an asset that is not a KRXVideoAsset null goes on, which empties the event groups and
    // drops the interstitial group.
    _updateEventGroupsForEventMediaAsset(dynamic_cast<KRXVideoAsset*>(asset.get()) ? asset : nullptr);
}

// The asset and its event groups as the script sees them.

JSValueRef KRXJSPlayer::scriptValueForAsset(JSContextRef js, const GXMediaAsset* asset) {
    // An asset made from a page element is shown to the script as that element, through its XML; a
    // video asset without one is shown by its plist. For null and for other kinds of asset the
    // plist stays null and is converted as such.
    pf::Ref<KRXXMLElement> xml;
    pf::Value plist;
    bool hasPageElement = false;
    if (auto* audio = dynamic_cast<const KRXAudioAsset*>(asset)) {
        hasPageElement = bool(audio->feedElement());
        if (hasPageElement) xml = audio->feedElement()->xml();
    } else if (auto* video = dynamic_cast<const KRXVideoAsset*>(asset)) {
        pf::Ref<KRXFeedElement> element = video->feedElement();
        hasPageElement = bool(element);
        if (element) xml = xmlOfPageElement(element);
        else plist = video->originalPlist();
    }
    // An asset with a page element but no XML is an error and does not fall back to the plist.
    // Null is returned, which _updateAsset turns into undefined.
    if (hasPageElement) {
        if (xml) return wrapXML(js, xml);
        _KRXLog(3, kKRXJSLogComponent, "Error converting media asset to javascript object. No media asset XML found.");
        return nullptr;
    }
    JSValueRef exception = nullptr;
    JSValueRef value = KRXJSValueFromYXObject(js, plist, &exception);
    if (!exception) return value;
    _KRXLog(3, kKRXJSLogComponent, "Error converting media asset to javascript object. %@",
            KRXYXStringFromException(js, exception));
    return nullptr;
}

void KRXJSPlayer::_updateAsset(const pf::IRef<GXMediaAsset>& media) {
    if (pf::Ref<KRXJSContext> context = this->context()) {
        // The block captures the media and not the player, since scriptValueForAsset needs no
        // instance. The reference keeps the asset alive until the evaluation has run.
        context->evaluate([media](JSContextRef js) {
            JSValueRef value = scriptValueForAsset(js, media.get());
            // The object is looked up by path each time; if nothing is found there, the asset is
            // simply not set.
            if (JSObjectRef holder = KRXObjectRefForPath(js, "krx.player"))
                KRXJSSetProperty(js, holder, "asset", value ? value : JSValueMakeUndefined(js), kJSPropertyAttributeNone, nullptr);
        });
    }

    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    // _updateAsset runs on each state change, often with the same media. Removing the old
    // observation first keeps the handler from being registered several times.
    center->removeObserverNameObject(this, kChapterGroupsChanged, nullptr);
    _chapterGroupsSender = nullptr;
    if (media && dynamic_cast<GXChapterGroupProvider*>(media.get())) {
        // Kept as a strong reference, so the sender named in the observation stays alive and its
        // address is not taken by another object.
        _chapterGroupsSender = media.object();
        center->addObserverSelectorNameObject(this, &KRXJSPlayer::_chapterGroupsChanged, kChapterGroupsChanged,
                                              _chapterGroupsSender.get());
        _updateEventGroupsForEventMediaAsset(media);
    }
}

void KRXJSPlayer::_updateEventGroupsForEventMediaAsset(const pf::IRef<GXMediaAsset>& asset) {
    // Everything is collected from the native objects first; the conversion to script values
    // happens further down, inside the context.
    pf::Value dictionaries = pf::Value::array();
    std::vector<pf::Ref<KRXXMLElement>> xmls;
    if (auto* provider = dynamic_cast<GXChapterGroupProvider*>(asset.get())) {
        for (const pf::Ref<GXChapterGroup>& group : provider->chapterGroups()) {
            if (!group) continue;
            // A group that has a dictionary is passed on by it, even if it also has a page
            // element. A group with neither a dictionary nor an event group element is left out.
            if (group->feedDictionary().isDictionary()) {
                dictionaries.append(group->feedDictionary());
            } else if (auto* element = dynamic_cast<KRXFeedEventGroupElement*>(group->feedElement().get())) {
                if (element->xml()) xmls.push_back(element->xml());
            }
        }
    }
    pf::Value interstitialPlist;
    pf::Ref<KRXXMLElement> interstitialXML;
    if (auto* video = dynamic_cast<KRXVideoAsset*>(asset.get())) {
        if (pf::Ref<KRXInterstitialGroup> group = video->interstitialGroup()) {
            interstitialPlist = group->feedDictionary();
            if (group->feedElement()) interstitialXML = group->feedElement()->xml();
        }
    }
    {
        // Under the lock because convertTime reads the group from a script call. It is set before
        // the context is tested, so it is kept current even without one.
        std::lock_guard guard(_lock);
        auto* provider = dynamic_cast<KRXInterstitialGroupProvider*>(asset.get());
        _interstitialGroup = provider ? pf::IRef<KRXInterstitialGroupProvider>(asset.object(), provider) : nullptr;
    }
    pf::Ref<KRXJSContext> context = this->context();
    if (!context) return;
    context->evaluate([dictionaries, xmls, interstitialPlist, interstitialXML](JSContextRef js) {
        JSObjectRef holder = KRXObjectRefForPath(js, "krx.player");
        if (!holder) return;
        JSValueRef exception = nullptr;
        JSValueRef groups = KRXJSValueFromYXObject(js, dictionaries, &exception);
        if (!exception && groups) {
            JSObjectRef array = JSValueToObject(js, groups, &exception);
            // Elements follow the dictionaries: with two dictionaries, the first element gets
            // index 2. The index moves on only when an element could be wrapped, so a failed one
            // leaves no hole in the array.
            size_t index = dictionaries.count();
            for (const pf::Ref<KRXXMLElement>& xml : xmls)
                if (JSValueRef element = wrapXML(js, xml); element && array)
                    JSObjectSetPropertyAtIndex(js, array, unsigned(index++), element, nullptr);
        }
        if (exception) {
            _KRXLog(3, kKRXJSLogComponent, "Exception converting event groups plist to javascript object. %@",
                    KRXYXStringFromException(js, exception));
            // A failed conversion sets `eventGroups` to undefined, which replaces the groups of
            // the previous asset.
            groups = nullptr;
        }
        KRXJSSetProperty(js, holder, "eventGroups", groups ? groups : JSValueMakeUndefined(js), kJSPropertyAttributeNone, nullptr);
        JSValueRef interstitials = nullptr;
        // The page element wins over the plist when the interstitial group has both.
        if (interstitialXML) {
            interstitials = wrapXML(js, interstitialXML);
        } else {
            // Cleared because it may still hold the failure of the event groups, and the test
            // below would take that for one of the interstitials.
            exception = nullptr;
            interstitials = KRXJSValueFromYXObject(js, interstitialPlist, &exception);
            if (exception) {
                _KRXLog(3, kKRXJSLogComponent, "Exception converting interstitial plist to javascript object. %@",
                        KRXYXStringFromException(js, exception));
                interstitials = nullptr;
            }
        }
        KRXJSSetProperty(js, holder, "interstitials", interstitials ? interstitials : JSValueMakeUndefined(js),
                         kJSPropertyAttributeNone, nullptr);
    });
}

void KRXJSPlayer::_sendNowPlayingNotificationWithArguments(const std::string& path, const pf::Value& arguments) {
    // This player's context is used only to find the stack. The call itself goes to the page of
    // the controller on top, which may have a different context, and is dropped when that
    // controller is not a feed controller.
    pf::Ref<KRXJSContext> context = this->context();
    pf::Ref<GXControllerStack> stack = context ? context->applicationStack() : nullptr;
    auto* top = stack ? dynamic_cast<KRXFeedController*>(stack->peekController()) : nullptr;
    if (!top) return;
    // A controller that does its own messaging decides how the call is made; for others the script
    // context of the feed document is called directly.
    if (auto* messaging = dynamic_cast<KRXFeedControllerJSMessaging*>(top)) {
        messaging->callJavaScriptFunctionWithArguments(path, arguments);
        return;
    }
    pf::Ref<KRXFeedDocument> document = top->feedDocument();
    if (document && document->javaScriptContext()) document->javaScriptContext()->callFunctionWithArguments(path, arguments);
}

// Requests of the script.

void KRXJSPlayer::_play() {
    // Like the other requests of the script, this acts only during a playback of this channel, and
    // so does nothing before the first named state or after a stop.
    if (_activePlayer) _activePlayer->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXJSPlayer::_stop() {
    // Ends the whole presentation through the manager; the script is told by the notifications
    // that follow, not from here.
    if (_activePlayer) GXMediaPlayerManager::sharedInstance()->endPresentation();
}

void KRXJSPlayer::_stopWithReasonSuggestion(const std::string& reason, const std::string& suggestion) {
    if (!_activePlayer) return;
    GXMediaPlayerManager::sharedInstance()->endPresentationWithError(
        errorWithGXErrorWithDescriptionWithReasonAndSuggestion(kStopWithReasonErrorCode, std::nullopt, reason, suggestion));
}

void KRXJSPlayer::_changeToAsset(const pf::IRef<GXMediaAsset>& asset) {
    // The event carries the counted object behind the interface, which keeps the asset alive for
    // the handler.
    if (_playlistStateMachine && asset) _playlistStateMachine->postEventWithContext("changeToAsset", asset.object());
}

void KRXJSPlayer::_setSubtitleFilterWithLanguagesAndAllowsOffOption(std::vector<std::string> languages, bool allowsOff) {
    if (!_activePlayer) return;
    // Whole tags: "pt-BR" keeps the Brazilian track alone and "pt" only a track tagged "pt". Case
    // carries no meaning in a language tag.
    std::set<std::string> accepted;
    for (const std::string& language : languages) accepted.insert(pf::lowercase(language));
    // The filter owns its copy of the tags, so it can outlive this call. With ["en"] and allowsOff
    // false, a track tagged "EN" and an untagged closed-caption track stay, while "en-US", the off
    // option and the automatic option go.
    _activePlayer->setSubtitleOptionFilter([accepted = std::move(accepted), allowsOff](const pf::Ref<pf::Object>& object) {
        auto option = pf::dynamicCast<KRXSubtitleOption>(object);
        if (!option) return false;
        // The two special options are recognised by identity and settled before tags are looked
        // at, so the list of languages has no influence on them.
        if (option == KRXSubtitleOption::offSubtitleOption()) return allowsOff;
        if (option == KRXSubtitleOption::autoSubtitleOption()) return false;
        if (std::optional<std::string> tag = option->languageCodeBCP()) return accepted.count(pf::lowercase(*tag)) > 0;
        // Reached only by options without a language tag: closed captions are kept whatever the
        // languages, other kinds are dropped.
        return option->subtitleType() == KRXSubtitleOption::kSubtitleTypeClosedCaptions;
    });
}

void KRXJSPlayer::_clearSubtitleFilter() {
    if (_activePlayer) _activePlayer->setSubtitleOptionFilter(nullptr);
}

// The script object.

JSValueRef KRXJSMakePlayerObject(KRXJSContext& context, JSContextRef js, JSValueRef*) {
    JSClassRef jsClass = playerClass();
    if (!jsClass) return nullptr;
    context.setClassForName(jsClass, kPlayerClassName);
    auto player = pf::make<KRXJSPlayer>();
    // The native player holds its context strongly until tearDown, which runs after the script
    // object has been finalized.
    player->setContext(pf::Ref<KRXJSContext>(&context));
    JSObjectRef object = KRXJSObjectMake(js, jsClass, player);
    if (!object) return nullptr;
    // The way back to the script object, which _jsFinalize clears again.
    player->setJSObject(object);
    KRXJSSetProperty(js, object, "events", namesObject(js, {"Play", "Pause", "Rew", "FFwd", "SkipFwd", "SkipBack"}),
                     kJSPropertyAttributeDontDelete, nullptr);
    KRXJSSetProperty(js, object, "states",
                     namesObject(js, {"FastForwarding", "Loading", "Paused", "Playing", "Rewinding", "Stopped"}),
                     kJSPropertyAttributeDontDelete, nullptr);
    // `currentItem` and `ratingsInfo` are made once for each player object. Their getters ask the
    // video player at each read, so the objects need no update when the asset changes.
    JSObjectRef currentItem = JSObjectMake(js, currentItemClass(), nullptr);
    KRXJSSetProperty(js, currentItem, "ratingsInfo", JSObjectMake(js, ratingsInfoClass(), nullptr),
                     kJSPropertyAttributeReadOnly, nullptr);
    KRXJSSetProperty(js, object, "currentItem", currentItem, kJSPropertyAttributeReadOnly, nullptr);
    // Notifications are observed only from the moment this block runs. It is queued before the
    // script object can be finalized and tearDown goes to the same main queue, so setup comes
    // first.
    pf::DispatchQueue::main()->async([player] { player->setup(); });
    return object;
}

// Creates no object itself: each installer makes one when it is run with a context.
void KRXInstallScriptPlayer() {
    KRXJSContext::setGlobalObjectInstaller("player", [](KRXJSContext& context, JSContextRef js, JSValueRef* exception) {
        return KRXJSMakePlayerObject(context, js, exception);
    });
    KRXJSContext::setGlobalObjectInstaller("nowPlaying", [](KRXJSContext&, JSContextRef js, JSValueRef* exception) {
        return KRXJSMakeNowPlayingObject(js, exception);
    });
}
