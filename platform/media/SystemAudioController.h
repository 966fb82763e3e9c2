#pragma once

#include "platform/base/Object.h"

#include <map>
#include <optional>
#include <mutex>
#include <string>

namespace pf {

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

protected:
    ~SystemAudioController() override = default;

private:
    std::mutex _lock;
    std::map<std::string, float, std::less<>> _volumes;
    bool _muted = false;
};

}  // namespace pf
