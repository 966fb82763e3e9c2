#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include <mutex>
#include <string>

namespace pf {

// One output of the sound server: its name and its properties ("device.description" …).
struct AudioSink {
    std::string name;
    std::map<std::string, std::string, std::less<>> properties;
};

// The system's volume per audio category ("MediaPlayback" …), from 0 to 1. This one keeps the
// volumes itself, starting at full; the output back end replaces it with setShared(). Any thread.
class SystemAudioController : public Object {
public:
    static Ref<SystemAudioController> shared();
    static void setShared(Ref<SystemAudioController> controller);

    virtual float volumeForCategory(const std::string& category);
    // Changes the volume by `delta`, kept within 0 to 1.
    virtual void changeVolumeByForCategory(float delta, const std::string& category);
    virtual void setVolumeForCategory(float volume, const std::string& category);
    // The mute of the category that plays now.
    virtual bool isActiveCategoryMuted();
    virtual void setActiveCategoryMuted(bool muted);
    // Whether the output in use has a volume this controller can change.
    virtual bool currentRouteHasVolumeControl() { return true; }
    // What the output says of itself; nullopt where this controller does not know.
    virtual std::optional<bool> outputAcceptsAC3() { return std::nullopt; }
    virtual std::optional<double> outputLatency() { return std::nullopt; }

    // The outputs of the sound server; nullopt without one.
    virtual std::optional<std::vector<AudioSink>> sinks() { return std::nullopt; }
    // "" without a sound server.
    virtual std::string defaultSinkName() { return {}; }
    // Makes the sink the default and moves the playing streams to it; true once the server
    // confirmed the new default.
    virtual bool routeOutputToSink(const std::string&) { return false; }
    // Called on a thread of the back end whenever outputs come, go or change, or the default
    // changes; empty to stop.
    virtual void setSinksChangedHandler(std::function<void()>) {}

protected:
    ~SystemAudioController() override = default;

private:
    std::mutex _lock;
    std::map<std::string, float, std::less<>> _volumes;
    bool _muted = false;
};

}  // namespace pf
