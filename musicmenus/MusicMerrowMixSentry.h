#pragma once

#include "ui/core/foundation/GXSingleton.h"

class KRXDataClient;
class KRXDataQuery;
namespace pf {
class Notification;
}

// Keeps the Merrow mix playing now endless: each time playback reaches the second half of the
// track list it asks the mix's songs query again and appends the new songs. Armed by every mix
// start (from the mixes screen or a remote app), disarmed when the player stops, when the
// library disconnects, or by the next mix. One refill runs at a time. Main thread.
class MusicMerrowMixSentry final : public GXSingleton<MusicMerrowMixSentry> {
public:
    explicit MusicMerrowMixSentry(SingletonKey) {}

    // Takes over the songs query of the mix that starts playing now.
    void enableWithQueryDataClient(const pf::Ref<KRXDataQuery>& query, const pf::Ref<KRXDataClient>& client);
    void shutdownMerrowMix();

    bool enabled() const { return bool(_merrowMixSongsQuery); }
    bool queryPending() const { return _queryPending; }

private:
    ~MusicMerrowMixSentry() override = default;

    void _playerStateChanged(pf::Notification* notification);
    void _playerAssetChanged(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _merrowMixSongsQueryComplete(KRXDataQuery& query);

    // The mix's query as it came; each refill asks a fresh copy of it (a query runs once).
    pf::Ref<KRXDataQuery> _merrowMixSongsQuery;
    pf::Ref<KRXDataQuery> _refillQuery;
    pf::Ref<KRXDataClient> _dataClient;
    bool _queryPending = false;
};
