#pragma once

#include <string>

// What the application object asks of its delegate beyond launching: finishing a launch that
// first-run set-up held back, and the registry through which screens keep Play/Pause away from
// the background audio player.
class GXApplicationDelegate {
public:
    virtual void completeNormalApplicationDidFinishLaunching() = 0;
    virtual bool ignorePlayPauseEvents() = 0;
    virtual void registerIgnorePlayPauseForClient(bool ignore, const std::string& client) = 0;
    virtual void unregisterIgnorePlayPauseForClient(const std::string& client) = 0;

protected:
    ~GXApplicationDelegate() = default;
};
