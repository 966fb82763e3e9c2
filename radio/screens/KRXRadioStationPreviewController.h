#pragma once

#include "media/model/GXMediaPlayer.h"
#include "platform/base/Object.h"

#include <functional>
#include <vector>

class KRXDataClient;
class KRXDataCollection;
class KRXDataItem;
class KRXDataQuery;
class GXStreamingMediaAsset;
namespace pf {
class Notification;
}

// Plays a short preview of one station: up to nine of its tracks that have a preview URL, one
// after another on a player of the shell's player manager (never presented), at most ten seconds
// of each. The tracks are kept after a stop, so starting again plays them without a new query.
// Releasing the controller ends its sound. Main thread.
class KRXRadioStationPreviewController final : public pf::Object {
public:
    using Callback = std::function<void(KRXRadioStationPreviewController&)>;
    // The controller, the total preview duration and the progress at the moment of stopping.
    using StopCallback = std::function<void(KRXRadioStationPreviewController&, double, float)>;

    KRXRadioStationPreviewController(pf::Ref<KRXDataCollection> collection, pf::Ref<KRXDataClient> dataClient);

    const pf::Ref<KRXDataClient>& dataClient() const { return _dataClient; }
    const pf::Ref<KRXDataCollection>& collection() const { return _collection; }
    uint32_t preferredNumberOfPreviewItems() const { return _preferredNumberOfPreviewItems; }
    void setPreferredNumberOfPreviewItems(uint32_t count) { _preferredNumberOfPreviewItems = count; }
    double preferredPreviewDuration() const { return _preferredPreviewDuration; }
    void setPreferredPreviewDuration(double seconds) { _preferredPreviewDuration = seconds; }
    double maxPreviewDurationPerItem() const { return _preferredPreviewDuration; }
    bool isRunning() const { return _isRunning; }

    void setOnStart(Callback block) { _onStart = std::move(block); }
    void setOnProgressUpdate(Callback block) { _onProgressUpdate = std::move(block); }
    void setOnTrackChanged(Callback block) { _onTrackChanged = std::move(block); }
    void setOnStop(StopCallback block) { _onStop = std::move(block); }

    const pf::Ref<KRXDataQuery>& itemsQuery() const { return _itemsQuery; }
    const pf::Ref<GXMediaPlayer>& player() const { return _player; }
    const std::vector<pf::Ref<GXStreamingMediaAsset>>& previewItems() const { return _previewItems; }
    double elapsedTime() const { return _elapsedTime; }
    double songStartElapsedTimeStamp() const { return _songStartElapsedTimeStamp; }
    // NaN until the tracks are known, 0 when none can be played.
    double totalPreviewDuration() const { return _totalPreviewDuration; }

    // NaN without a player.
    float progress() const;
    float subProgress() const;
    pf::Ref<KRXDataItem> currentTrack() const;
    pf::Ref<KRXDataItem> nextTrack() const;

    void start();
    void stop();

    // Player notifications.
    void _playerMediaCued(pf::Notification* note);
    void _playerStateChanged(pf::Notification* note);
    void _playerProgressChanged(pf::Notification* note);
    void _playerCurrentAssetChanged(pf::Notification* note);

private:
    ~KRXRadioStationPreviewController() override;
    void _runItemsQuery();
    void _itemsQueryCompleted(const pf::Ref<KRXDataQuery>& query);
    void _startPlayback();
    // stop without holding the controller (also from its destructor).
    void _stopPreview();

    pf::Ref<KRXDataClient> _dataClient;
    pf::Ref<KRXDataCollection> _collection;
    uint32_t _preferredNumberOfPreviewItems = 9;
    double _preferredPreviewDuration = 10.0;
    bool _isRunning = false;
    Callback _onStart, _onProgressUpdate, _onTrackChanged;
    StopCallback _onStop;
    pf::Ref<KRXDataQuery> _itemsQuery;
    pf::Ref<GXMediaPlayer> _player;
    std::vector<pf::Ref<GXStreamingMediaAsset>> _previewItems;
    double _elapsedTime = 0;
    double _songStartElapsedTimeStamp = 0;
    double _totalPreviewDuration;
};
