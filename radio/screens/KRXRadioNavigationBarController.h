#pragma once

#include "radio/service/KRXRadioStationsChangeObserver.h"
#include "ui/controllers/GXViewController.h"

namespace pf {
class Notification;
}
class KRXNavigationBarController;
class KRXRadioStationsDataSource;

// The radio's root once the service is connected: a tab bar of Now Playing (while radio plays),
// Stations, Add, Edit and History over the chosen tab. It keeps Now Playing in step with the
// playback, keeps Edit in step with the user's stations while parental controls restrict
// explicit songs, remembers the chosen tab across visits, and leaves when the service drops out.
class KRXRadioNavigationBarController final : public GXViewController, public KRXRadioStationsChangeObserver {
public:
    static constexpr const char* kNowPlayingIdentifier = "RadioNowPlaying";
    static constexpr const char* kSavedStateOwnerKey = "RadioNavigationIdentifier";

    KRXRadioNavigationBarController();

    KRXNavigationBarController* navigationBarController() const { return _navigationBarController.get(); }
    const pf::Ref<KRXRadioStationsDataSource>& dataSource() const { return _dataSource; }
    const pf::Ref<GXController>& editViewController() const { return _editViewController; }

    void wasPushed() override;
    void wasPopped() override;
    void switchToShowNowPlayingController();

    void radioStationsDataSourceDidChangeStations(KRXRadioStationsDataSource& dataSource) override;
    void _dataClientStatusChanged(pf::Notification* notification);
    void _checkStoppedStateHandler(pf::Notification* notification);
    void _checkPlayedStateHandler(pf::Notification* notification);

private:
    ~KRXRadioNavigationBarController() override;

    static bool _isRadioPlayerActive();
    pf::Ref<GXController> _makeNowPlayingController();
    void _refreshNowPlaying();
    void _stationsChanged();
    void _observePlayerState(bool waitForStop);

    pf::Ref<KRXNavigationBarController> _navigationBarController;
    bool _isPlayingRadio = false;
    pf::Ref<KRXRadioStationsDataSource> _dataSource;
    pf::Ref<GXController> _editViewController;
};
