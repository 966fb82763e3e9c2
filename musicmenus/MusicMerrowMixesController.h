#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/lists/GXPageStripView.h"

#include <cstdint>
#include <string>

class KRXDataClient;
class KRXDataCollection;
class KRXDataQuery;
namespace pf {
class Notification;
class Timer;
}

// A library's Merrow mixes: a strip of mix tiles with the selected mix's name and artists under
// it. Choosing a tile asks the library for the mix's songs, plays them as one endless mix and
// hands the query to the mix sentry, which keeps refilling it. A library without mixes shows
// an alert; one that loses its mixes while the screen is shown takes the screen away; a library
// that disconnects returns the stack to its root. Main thread.
class MusicMerrowMixesController final : public GXViewController,
                                         public GXPageStripViewDataSource,
                                         public GXPageStripViewDelegate {
public:
    static constexpr int64_t kMerrowMixPlaylistKind = 16;
    static constexpr double kSpinnerDelay = 1.5;

    MusicMerrowMixesController(pf::Ref<KRXDataClient> dataClient, uint32_t dataClientType);

    GXPageStripView* merrowMixesView() const { return _merrowMixesView.get(); }
    const pf::Value& data() const { return _data; }
    bool showingSpinner() const { return _showingSpinner; }
    bool queryRunning() const { return bool(_dataQuery); }
    // The based-on text of a mix: its artists joined by commas, then the "and others" text.
    static std::string basedOnTextForMix(const KRXDataCollection& mix);

    void wasPushed() override;
    void wasExhumed() override;
    std::string accessibilityLabel() const override;

    int32_t numberOfPagesInPageStripView(GXPageStripView&) override;
    pf::Ref<GXControl> pageStripViewPageAtIndex(GXPageStripView&, int32_t index) override;
    std::optional<pf::Ref<GXControl>> pageStripViewDetailedPageAtIndex(GXPageStripView&, int32_t index) override;
    std::optional<bool> pageStripViewDidSelectPageAtIndex(GXPageStripView&, int32_t index) override;
    std::optional<bool> pageStripViewDidPlayPageAtIndex(GXPageStripView& view, int32_t index) override;
    std::optional<double> xPagePositionOffsetForPageStripView(GXPageStripView&) override;
    std::optional<double> yPagePositionOffsetForPageStripView(GXPageStripView&) override;
    std::optional<double> yDetailedPagePositionOffsetForPageStripView(GXPageStripView&) override;

protected:
    ~MusicMerrowMixesController() override;

private:
    pf::Ref<KRXDataCollection> _mixAtIndex(int32_t index) const;
    void _executeDataQuery();
    void _setDataQuery(pf::Ref<KRXDataQuery> query);
    void _submit(const pf::Ref<KRXDataQuery>& query, void (MusicMerrowMixesController::*complete)(KRXDataQuery&));
    void _dataQueryComplete(KRXDataQuery& query);
    void _merrowMixSongsQueryComplete(KRXDataQuery& query);
    void _showSpinner(bool show);
    void _spinnerTimerFired();
    void _removeFromStack();
    void _dataClientUpdated(pf::Notification* notification);
    void _dataClientStatusChanged(pf::Notification* notification);

    pf::Ref<KRXDataClient> _dataClient;
    uint32_t _dataClientType;
    pf::Ref<GXPageStripView> _merrowMixesView;
    pf::Value _data = pf::Value::array();
    pf::Ref<KRXDataQuery> _dataQuery;
    pf::Ref<KRXDataQuery> _merrowMixSongsQuery;
    int32_t _merrowQueryIndex = -1;
    pf::Ref<pf::Timer> _spinnerTimer;
    bool _showingSpinner = false;
    bool _handlingDataClientUpdate = false;
    bool _refreshNeeded = false;
};
