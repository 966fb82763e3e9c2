#pragma once

// What the player manager hands to its now-playing half (now-playing information, remote
// commands, the volume overlay, the track pop-up) and to the store flow. Every call does
// nothing until that half installs its own with GXMediaPlayerManager::setHooks.
class GXMediaPlayerManagerHooks {
public:
    virtual ~GXMediaPlayerManagerHooks() = default;

    virtual void removeTrackPopup() {}
    virtual void updateTrackPopup() {}
    // Shows the volume overlay at `volume` (0 to 1).
    virtual void showVolumeControlWithVolume(float volume) { (void)volume; }
    // Drops the application context of a running store flow.
    virtual void clearStoreApplicationContext() {}
};
