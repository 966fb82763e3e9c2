#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXAudioVisualizerControl.h"
#include "radio/screens/KRXRadioNPHistoryEvent.h"

#include <optional>
#include <string>
#include <vector>

class GXPosterControl;
class KRXBindingAdaptor;
class KRXDataCollection;
class KRXDataItem;
class KRXDataQuery;
class KRXRadioNPAdView;
class KRXRadioNPHistoryView;
class KRXRadioNPTrackView;
class KRXRadioNPTransitioningController;
namespace pf {
class Notification;
}

// What the full-screen player shows while a radio station plays: the track view, the history
// strip or the audio-ad view, one at a time. It keeps the station's played tracks (oldest first,
// the current one last; ads never enter), hands each change to both carousels, routes the
// remote's presses, switches between the views, reports page views, and holds the screen saver
// off while an audio ad plays.
class KRXRadioNPView final : public GXAudioVisualizerControl {
public:
    using Items = std::vector<pf::Ref<KRXDataItem>>;

    static constexpr int32_t kActiveViewTrack = 1;
    static constexpr int32_t kActiveViewHistory = 2;
    static constexpr int32_t kActiveViewAudioAd = 3;
    // At most this many played tracks come with one load of the history.
    static constexpr uint64_t kHistoryLoadLength = 24;

    static std::string PlaybackStationBinding() { return "PlaybackStationBinding"; }
    // A poster of the item for the now-playing carousels.
    static pf::Ref<GXPosterControl> posterWithDataItem(const pf::Ref<KRXDataItem>& item);

    KRXRadioNPView();

    // GXAudioVisualizerControl.
    void setPlayer(pf::Ref<GXMediaPlayer> player) override;
    bool shouldUseMusicContextMenu() const override;
    bool shouldShowExplanatoryText() const override { return false; }

    // GXControl.
    void controlWasActivated() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityScreenContent() const override { return {}; }

    int32_t activeView() const { return _activeView; }
    void setActiveView(int32_t view) { setActiveViewReportingPageView(view, true); }
    void setActiveViewReportingPageView(int32_t view, bool report);
    void bindPlaybackStationBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                              const pf::Value& options);
    void updateBoundPlaybackStation();

    bool ignoreUpdateViews() const { return _ignoreUpdateViews; }
    KRXRadioNPTrackView* trackView() const { return _trackView.get(); }
    KRXRadioNPHistoryView* historyView() const { return _historyView.get(); }
    KRXRadioNPAdView* audioAdView() const { return _audioAdView.get(); }
    KRXRadioNPTransitioningController* transitioningController() const { return _transitioningController.get(); }
    KRXDataCollection* playbackStation() const { return _playbackStation.get(); }
    KRXDataQuery* historyQuery() const { return _historyQuery.get(); }
    const std::optional<Items>& historyItems() const { return _historyItems; }
    KRXDataItem* trackForOutro() const { return _trackForOutro.get(); }
    std::optional<double> transitioningEndTimeStamp() const { return _transitioningEndTimeStamp; }

protected:
    ~KRXRadioNPView() override;

private:
    void _switchToTrackView() { _switchToTrackViewReportingPageView(true); }
    void _switchToTrackViewReportingPageView(bool report);
    void _switchToHistoryViewWithEvent(GXEvent& event);
    void _switchToAudioAdView();
    void _switchToTrackViewIfNeeded();
    void _playbackAssetChanged(pf::Notification* notification);
    void _historyCleared(pf::Notification* notification);
    void _willAddStation(pf::Notification* notification);
    void _dataItemPropertyDidChange(pf::Notification* notification);
    void _fetchHistoryItems();
    void _reportPageView();
    pf::Ref<KRXDataItem> _currentPlayingTrack() const;
    bool _canViewHistoryForCurrentPlayingTrack() const;
    bool _isCurrentPlayingTrackAudioAd() const;
    void _setHistory(Items items, KRXRadioNPHistoryEvent event);
    bool _transitionRuns() const;
    GXControl* _shownView() const;

    bool _ignoreUpdateViews = false;
    pf::Ref<KRXRadioNPTrackView> _trackView;
    pf::Ref<KRXRadioNPHistoryView> _historyView;
    pf::Ref<KRXRadioNPAdView> _audioAdView;
    int32_t _activeView = kActiveViewTrack;
    pf::Ref<KRXRadioNPTransitioningController> _transitioningController;
    pf::Ref<KRXDataCollection> _playbackStation;
    pf::Ref<KRXDataQuery> _historyQuery;
    std::optional<Items> _historyItems;
    pf::Ref<KRXDataItem> _trackForOutro;
    // On the monotonic clock: when the last morph from the strip back to the track view ended.
    std::optional<double> _transitioningEndTimeStamp;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};

// Makes the playback screen show the radio's now-playing view for the radio client's items.
void KRXRadioNowPlayingInstall();
