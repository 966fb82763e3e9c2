#include "media/player/GXMediaPlayerPresentationOptions.h"

#include "media/model/GXPlayerDelegate.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "platform/services/KRXLog.h"

#include <functional>
#include <map>

namespace {

constexpr const char* kLogComponent = "GXMediaPlayerManager";
constexpr const char* kStartDate = "startDate";
constexpr const char* kDateIsEstimate = "dateIsEstimate";
constexpr const char* kNonWindowedMode = "nonWindowedMode";
// Added by the manager to a presentation it puts off; the player is the presented one already.
constexpr const char* kDeferredPlayer = "player";

using Setter = std::function<void(GXMediaPlayerController&, const pf::Value&)>;

// A delegate handed in an options dictionary is an object that implements the interface.
pf::IRef<GXPlayerDelegate> playerDelegateFromValue(const pf::Value& value) {
    pf::Ref<pf::Object> object = value.objectValue();
    auto* delegate = dynamic_cast<GXPlayerDelegate*>(object.get());
    return delegate ? pf::IRef<GXPlayerDelegate>(object, delegate) : nullptr;
}

const std::map<std::string, Setter, std::less<>>& setters() {
    using C = GXMediaPlayerController;
    using V = pf::Value;
    static const auto* table = new std::map<std::string, Setter, std::less<>>{
        {"resumeMenuDisabled", [](C& c, const V& v) { c.setResumeMenuDisabled(v.boolValue()); }},
        {"parentalControlsDisabled", [](C& c, const V& v) { c.setParentalControlsDisabled(v.boolValue()); }},
        {"alwaysStopPlaybackWhenPopped", [](C& c, const V& v) { c.setAlwaysStopPlaybackWhenPopped(v.boolValue()); }},
        {"playerDelegate", [](C& c, const V& v) { c.setPlayerDelegate(playerDelegateFromValue(v)); }},
        {"startPosition", [](C& c, const V& v) { c.setStartPosition(static_cast<float>(v.doubleValue())); }},
        {"startTime", [](C& c, const V& v) { c.setStartTime(v.doubleValue()); }},
        {"repeatMode", [](C& c, const V& v) { c.setRepeatMode(static_cast<int32_t>(v.intValue())); }},
        {"failedURLDelegate", [](C& c, const V& v) { c.setFailedURLDelegate(v.objectValue()); }},
        {"forwardPlaybackEndTime", [](C& c, const V& v) { c.setForwardPlaybackEndTime(v.doubleValue()); }},
        {"reversePlaybackEndTime", [](C& c, const V& v) { c.setReversePlaybackEndTime(v.doubleValue()); }},
        {"shouldBeginPlaybackImmediately",
         [](C& c, const V& v) { c.setShouldBeginPlaybackImmediately(v.boolValue()); }},
        {"offerMetadata", [](C& c, const V& v) { c.setOfferMetadata(v); }},
        {"ignoreParentalControlSettings",
         [](C& c, const V& v) { c.setIgnoreParentalControlSettings(v.boolValue()); }},
        {"muted", [](C& c, const V& v) { c.setMuted(v.boolValue()); }},
        {"volume", [](C& c, const V& v) { c.setVolume(static_cast<float>(v.doubleValue())); }},
        {"relatedPlaybackViewController",
         [](C& c, const V& v) { c.setRelatedPlaybackViewController(v.objectValueAs<KRXRelatedPlaybackViewController>()); }},
    };
    return *table;
}

}  // namespace

std::vector<std::string> GXMediaPlayerPresentationOptions::keys() {
    std::vector<std::string> keys = {kStartDate, kDateIsEstimate, kNonWindowedMode};
    for (const auto& [key, setter] : setters()) keys.push_back(key);
    return keys;
}

std::optional<bool> GXMediaPlayerPresentationOptions::applyToController(const pf::Value& options,
                                                                       GXMediaPlayerController& controller) {
    std::optional<bool> nonWindowed;
    for (const auto& [key, value] : options.dictionaryValue()) {
        if (key == kDateIsEstimate || key == kDeferredPlayer) continue;
        if (key == kStartDate) {
            std::optional<pf::Date> date;
            if (value.isDate()) date = value.dateValue();
            controller.setStartDateIsEstimate(date, options[kDateIsEstimate].boolValue());
        } else if (key == kNonWindowedMode) {
            nonWindowed = value.boolValue();
        } else if (auto setter = setters().find(key); setter != setters().end()) {
            setter->second(controller, value);
        } else {
            _KRXLog(3, kLogComponent, "Ignoring unknown presentation option %@", key);
        }
    }
    return nonWindowed;
}

pf::Value GXMediaPlayerPresentationOptions::filteredForUntrustedSource(const pf::Value& options) {
    pf::Value filtered = options.isDictionary() ? options : pf::Value::dictionary();
    filtered.removeObjectForKey("parentalControlsDisabled");
    filtered.removeObjectForKey("ignoreParentalControlSettings");
    return filtered;
}
