#pragma once

#include "ui/core/controls/GXControl.h"

class GXMediaPlayer;
class GXProvider;
namespace pf {
class Notification;
}

// The slideshow saver's control: it asks the archiver for the stored photo source and shows it
// with the box's slideshow player, muted, repeating and shuffled, in the theme the settings
// chose. It falls back to the built-in nature photos when the source is missing or stays empty,
// and when memory runs short. Main thread.
class WQUSlideShowControl final : public GXControl {
public:
    WQUSlideShowControl();

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

    GXMediaPlayer* player() const { return _player.get(); }
    // The photo collection being shown: the archived one or a built-in one.
    pf::Object* collection() const { return _collection.get(); }
    // Kept only while a photo-sharing collection loads its photos.
    GXProvider* provider() const { return _provider.get(); }
    bool screenSaverAutoFired() const { return _screenSaverAutoFired; }
    void _setScreenSaverAutoFired(bool autoFired) { _screenSaverAutoFired = autoFired; }

    // The options a new player of the collection is given: screen-saver use, the spinner, the
    // image cache and the selected theme with its timing.
    pf::Value _playerOptionsForCollection(pf::Object* collection) const;

private:
    ~WQUSlideShowControl() override;

    void _initiatePlaybackForMediaUpdate(bool mediaUpdate);
    void _screenSaverDataReady(pf::Notification* notification);
    void _screenSaverDataReadyForMediaUpdate(pf::Notification* notification);
    void _providerUpdated(pf::Notification* notification);
    void _startSlideshowWithCollection(const pf::Ref<pf::Object>& collection);
    void _photoPlayerVisusalsChanged(pf::Notification* notification);
    void _screenSaverCacheUpdated(pf::Notification* notification);
    void _halvernDataClientUpdated(pf::Notification* notification);
    void _photoDatabaseUpdated(pf::Notification* notification);
    void _lowMemoryNotification(pf::Notification* notification);
    void stopPlayer();
    void stopObservingProvider();
    void showVisuals();

    pf::Ref<GXMediaPlayer> _player;
    pf::IRef<GXProvider> _provider;
    pf::Ref<pf::Object> _collection;
    bool _screenSaverAutoFired = false;
};
