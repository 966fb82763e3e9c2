/*
 * Offers scripts two functions about background audio: one hands the playing item's feed element
 * to a callback, the other brings up the player. Both act solely when the playing media belongs to
 * the calling context's own channel, which ownAudioPlayer decides. currentAsset hops to the main
 * queue to look at the player and then back into the context to call the script, while
 * showNowPlaying leaves its work to a post-evaluate block.
 */
#include "channels/script/KRXJSNowPlaying.h"

#include "channels/pages/KRXAudioAsset.h"
#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSElement.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMerchantInterface.h"
#include "media/player/GXMediaPlayerManager.h"
#include "merchants/KRXMerchant.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

#include <JavaScriptCore/JavaScript.h>

namespace {

// The null result goes with the stored exception, which is what the engine acts on.
JSValueRef raise(JSValueRef* exception, JSValueRef error) {
    if (exception) *exception = error;
    return nullptr;
}

// The background audio player when what it plays belongs to the context's channel.
pf::Ref<GXMediaPlayer> ownAudioPlayer(const pf::Ref<KRXJSContext>& context) {
    // Every link may be missing: no player, no media or no merchant all end in null, the same
    // answer as for another channel's audio.
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
    pf::IRef<GXMerchantInterface> merchant = media ? media->merchant() : nullptr;
    if (!merchant || !context || !context->merchant()) return nullptr;
    // Compares identity, not content. The cast brings both sides to the interface type, so the two
    // pointers refer to the same base of the object.
    if (merchant.get() != static_cast<GXMerchantInterface*>(context->merchant().get())) return nullptr;
    return player;
}

JSValueRef currentAsset(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[],
                        JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "krx.nowPlaying.currentAsset expected 1 argument but got %zu", count));
    // Checked before the conversion so that a primitive is not boxed into an object. 5 gets this
    // message, `{}` the one below.
    if (!JSValueIsObject(js, arguments[0]))
        return raise(exception, KRXJSExceptionFromString(js, "krx.nowPlaying.currentAsset expected argument to be a "
                                                             "callback function but it's not even an object."));
    JSObjectRef callback = JSValueToObject(js, arguments[0], nullptr);
    if (!callback || !JSObjectIsFunction(js, callback))
        return raise(exception, KRXJSExceptionFromString(
                                    js, "krx.nowPlaying.currentAsset expected argument to be a callback function but it's not."));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // Leaves before the callback is protected, since nothing would run later to undo the
    // protection.
    if (!context) return JSValueMakeUndefined(js);
    // Kept from the collector until it has been called.
    JSValueProtect(js, callback);
    // The block carries the callback as a plain pointer, which is why it had to be protected, and
    // leaves out `js`, which is valid for this call.
    pf::DispatchQueue::main()->async([context, callback] {
        pf::Ref<KRXXMLElement> xml;
        if (pf::Ref<GXMediaPlayer> player = ownAudioPlayer(context)) {
            pf::IRef<GXMediaAsset> media = player->media();
            // Other kinds of media, and audio without a feed element, leave `xml` null; the
            // callback then still runs, with undefined.
            if (auto* audio = dynamic_cast<KRXAudioAsset*>(media.get()); audio && audio->feedElement())
                xml = audio->feedElement()->xml();
        }
        // The element's wrapper can be made only with a script context at hand, so the native XML
        // is carried over and wrapped here.
        context->evaluate([xml, callback](JSContextRef js) {
            JSValueRef argument = JSValueMakeUndefined(js);
            if (xml) {
                pf::Ref<KRXJSElement> element =
                    KRXJSElement::elementInContextWithElementWithSchema(js, xml, KRXBaseFeedDocumentFactory::krxSchema());
                if (element && element->jsObjectRef()) argument = element->jsObjectRef();
            }
            // Collecting the exception here lets a throwing callback be logged and still reach the
            // unprotect below.
            JSValueRef raised = nullptr;
            JSObjectCallAsFunction(js, callback, nullptr, 1, &argument, &raised);
            if (raised)
                _KRXLog(3, kKRXJSLogComponent, "Exception calling krx.nowPlaying.currentAsset callback. %@",
                        KRXYXStringFromException(js, raised));
            // Balances the one protect above. It comes after the last use of the callback, which
            // the collector may take from here on.
            JSValueUnprotect(js, callback);
        });
    });
    return JSValueMakeUndefined(js);
}

JSValueRef showNowPlaying(JSContextRef js, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (context) {
        // Ownership is tested when the block runs, not when the script calls, so audio that has
        // changed hands in between is not presented. With no matching player nothing happens and
        // the script is not told.
        context->addPostEvaluateBlock([context] {
            if (pf::Ref<GXMediaPlayer> player = ownAudioPlayer(context))
                GXMediaPlayerManager::sharedInstance()->presentPlayer(player, pf::Value());
        });
    }
    return JSValueMakeUndefined(js);
}

// Has no finalizer because its objects carry no private data; the functions find their context
// through `js` instead of through the object.
JSClassRef nowPlayingClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"currentAsset", currentAsset, kJSPropertyAttributeNone},
            {"showNowPlaying", showNowPlaying, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.staticFunctions = functions;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

// Makes a new object on each call over the one shared class. Null means the engine refused the
// class or the object; the exception slot is left alone.
JSValueRef KRXJSMakeNowPlayingObject(JSContextRef js, JSValueRef*) {
    JSClassRef jsClass = nowPlayingClass();
    return jsClass ? JSObjectMake(js, jsClass, nullptr) : nullptr;
}
