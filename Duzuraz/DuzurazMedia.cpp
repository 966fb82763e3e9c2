/*
 * Turns playback commands into calls on the bridge's "media" object, with numbers sent as decimal
 * text, and turns the bridge's events into listener events. The constructor subscribes the
 * singleton to its own three error events, so a failure travels from handleEvent through
 * DuzurazVizo's listeners back to a handler here and on to DuzurazFacadeServices. The handlers
 * drop the event when no services object exists.
 */
#include "Duzuraz/DuzurazMedia.h"

#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/URLEncode.h"

#include <string>

namespace {

constexpr const char* kSubObject = "media";

}  // namespace

pf::Ref<DuzurazMedia> DuzurazMedia::sharedInstance() {
    static pf::Ref<DuzurazMedia>* instance = new pf::Ref<DuzurazMedia>(pf::make<DuzurazMedia>());
    return *instance;
}

DuzurazMedia::DuzurazMedia() {
    // Registered for the life of the process (the singleton is never released).
    pf::Ref<DuzurazMedia> self(this);
    addEventListenerName(DuzurazVazObjectCallback(self, &DuzurazMedia::handleZadoError), "zadoerror");
    addEventListenerName(DuzurazVazObjectCallback(self, &DuzurazMedia::handleMediaError), "error");
    addEventListenerName(DuzurazVazObjectCallback(self, &DuzurazMedia::handleMediaException), "exception");
}

// Entries whose value is not text are skipped, so a caller has to turn numbers into text first, as
// the playback manager does. Two text entries x=1 and y=2 are joined with one "&" between them. A
// map without text entries still sends an empty "params"; a value that is not a dictionary sends
// none.
void DuzurazMedia::openTrackIdParamsPlaybackType(uint32_t movieId, int32_t trackId, const pf::Value& params,
                                                 const pf::Value&) {
    pf::Value args = pf::Value::dictionary({{"movieId", std::to_string(movieId)}, {"trackerId", std::to_string(trackId)}});
    if (params.isDictionary()) {
        std::string text;
        for (const auto& [key, value] : params.dictionaryValue()) {
            if (!value.isString()) continue;
            if (!text.empty()) text += "&";
            text += urlEncodeByReplacingPercentEscapesUsingEncoding(key) + "=" +
                    urlEncodeByReplacingPercentEscapesUsingEncoding(value.stringValue());
        }
        args.setObjectForKey(text, "params");
    }
    invokeMethodArgs(kSubObject, "open", args);
}

// The -1 keeps "track" out of the call, since a track is added from 0 up.
void DuzurazMedia::play(int32_t ms) { playAudioTrack(ms, -1); }

void DuzurazMedia::playAudioTrack(int32_t ms, int32_t audioTrack) {
    pf::Value args = pf::Value::dictionary({{"ms", std::to_string(ms)}});
    if (audioTrack >= 0) args.setObjectForKey(std::to_string(audioTrack), "track");
    invokeMethodArgs(kSubObject, "play", args);
}

void DuzurazMedia::invokeWithMs(const std::string& method, int32_t ms) {
    invokeMethodArgs(kSubObject, method, pf::Value::dictionary({{"ms", std::to_string(ms)}}));
}

void DuzurazMedia::pause(int32_t ms) { invokeWithMs("pause", ms); }
void DuzurazMedia::unpause(int32_t ms) { invokeWithMs("unpause", ms); }
void DuzurazMedia::reposition(int32_t ms) { invokeWithMs("reposition", ms); }
void DuzurazMedia::stop(int32_t ms) { invokeWithMs("stop", ms); }
void DuzurazMedia::close() { invokeMethodArgs(kSubObject, "close"); }
void DuzurazMedia::prefetch(const pf::Value& args) { invokeMethodArgs(kSubObject, "prefetch", args); }

// True means the event was taken, false that it was not for this object or lacked a text name or
// dictionary data. A "Zado" event whose origin is "complete" is taken without telling the
// listeners, because it reports no error.
std::optional<bool> DuzurazMedia::handleEvent(const pf::Value& event) {
    const pf::Value& name = event["name"];
    const pf::Value& data = event["data"];
    if (!name.isString() || !data.isDictionary()) return false;
    pf::Value listenerEvent = data;
    if (name.stringValue() == "Zado") {
        const pf::Value& origin = data["origin"];
        if (!origin.isString()) return false;
        if (origin.stringValue() == "complete") return true;
        // The type is replaced so that the event reaches the listeners registered for "zadoerror",
        // among them the one from the constructor.
        listenerEvent.setObjectForKey("zadoerror", "type");
        DuzurazVizo::sharedInstance()->callEventListenersEvent(kSubObject, listenerEvent);
        return true;
    }
    if (name.stringValue() == "IMediaControl") {
        DuzurazVizo::sharedInstance()->callEventListenersEvent(kSubObject, listenerEvent);
        return true;
    }
    return false;
}

void DuzurazMedia::addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->addEventListenerListenerName(kSubObject, listener, name);
}

void DuzurazMedia::removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->removeEventListenerListenerName(kSubObject, listener, name);
}

void DuzurazMedia::handleZadoError(const pf::Value& event) {
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
        services->mediaDidHandleZadoError(event);
}

void DuzurazMedia::handleMediaError(const pf::Value& event) {
    if (std::shared_ptr<DuzurazFacadeServices> services = DuzurazFacadeServices::shared())
        services->mediaDidFailOpen(event);
}

// Exceptions share the error path, so both end the open through mediaDidFailOpen.
void DuzurazMedia::handleMediaException(const pf::Value& event) { handleMediaError(event); }
