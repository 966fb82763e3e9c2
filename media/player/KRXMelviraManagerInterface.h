#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/media/AudioRouteController.h"

#include <atomic>
#include <string>
#include <vector>

// User-info key of the speaker-selection notification: the route selected before, or the null
// object.
inline constexpr const char* KRXMelviraSpeakerWasSelectedOldSpeakerKey = "KRXMelviraSpeakerWasSelectedOldSpeakerKey";

// The speaker manager's own volume slider, while it shows one.
class KRXMelviraVolumeSlider {
public:
    virtual ~KRXMelviraVolumeSlider() = default;
    virtual void setValue(float value) = 0;
};

// What the players, screens and start-up ask of the speaker route manager. The manager installs
// itself with setShared(); without one the box's own output is the only route.
class KRXMelviraManagerInterface {
public:
    virtual ~KRXMelviraManagerInterface() = default;

    // Called by the start-up step once the shared instance exists.
    // Left empty on the box: making the manager starts it, so the step has nothing more to ask.
    virtual void start() {}
    // The identifier the box announces itself by to the speakers' service; "" while unknown.
    virtual std::string lintroDeviceID() { return ""; }

    virtual bool isActivelyUsingAlternateSpeakers() const { return false; }
    virtual bool areAlternateSpeakersSelected() const { return false; }
    // Whether the route description names the box's own output.
    virtual bool speakerIsDefaultRoute(const pf::Value& route) const {
        return route[pf::kAudioRouteTypeKey].stringValue() == pf::kAudioRouteTypeDefault;
    }
    // The volume of media playback, 0 while muted.
    virtual float volume() const { return 1.0f; }
    virtual bool isMuted() const { return false; }
    // Routes audio to the chosen speakers while something plays; the delayed disable lets the
    // last of the output drain, and a later disable replaces an earlier one still waiting.
    virtual void enableSelectedRoute() {}
    virtual void disableSelectedRouteWithDelay(float seconds) {}
    // Back to the box's own output at once (a sender's presentation plays its sound there).
    virtual void disableSelectedRoute() {}
    // Whether the audio a sender streams to the box plays on the box's own output.
    virtual bool destinationIsVimmera() const { return false; }
    // Not owned; null while the manager shows no slider of its own.
    virtual KRXMelviraVolumeSlider* onScreenVolumeSlider() const { return nullptr; }
    // The speaker rows register their slider while it is on screen, and take it back.
    virtual void setOnScreenVolumeSlider(KRXMelviraVolumeSlider*) {}

    // The speakers the user may route audio to, as route descriptions; the box's own output
    // alone offers no choice.
    virtual std::vector<pf::Value> pickableSpeakers() const { return {}; }
    // Keeps looking for wireless speakers while a list of them is on screen.
    virtual void setDiscoveryActiveForVisibleList(bool) {}
    // The pickable route of that identifier; null when there is none.
    virtual pf::Value pickableRouteForUID(const std::string&) const { return {}; }
    // The name a menu shows for the route.
    virtual std::string speakerNameForInfo(const pf::Value& route) const { return route[pf::kAudioRouteNameKey].stringValue(); }
    // Whether the route is the selected speaker (with none selected, the box's own output).
    virtual bool speakerIsSelected(const pf::Value& route) const { return speakerIsDefaultRoute(route); }
    // Starts switching to the route; KRXMelviraSpeakerWasSelectedNotification tells when it is
    // done.
    virtual void selectRoute(const pf::Value&) {}
    // The object the manager posts its speaker notifications with; null for a manager that
    // posts none.
    virtual const pf::Object* notificationObject() const { return nullptr; }

    // Not owned; null while no manager exists.
    static KRXMelviraManagerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXMelviraManagerInterface* manager) { sharedSlot().store(manager, std::memory_order_release); }

private:
    static std::atomic<KRXMelviraManagerInterface*>& sharedSlot() {
        static std::atomic<KRXMelviraManagerInterface*> slot{nullptr};
        return slot;
    }
};
