#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <string>
#include <vector>

class GXDescriptionOverlayControl;
class GXMediaAsset;
class GXTextControl;
class GXTransportControl;
class GXWaitSpinnerControl;
namespace pf {
class Notification;
}

// What the wait before a rental shows: the title's description above a loading line with its spinner, then the time until the
// title can be played, a bandwidth hint, or the prompt that it is ready. Made for a store offer or
// for an asset. Main thread.
class GXMediaPlayerWaitControl final : public GXControl {
public:
    // The text of the ready-in line: a string key and its integer arguments.
    struct ReadyText {
        std::string key;
        std::vector<int64_t> arguments;
        bool operator==(const ReadyText&) const = default;
    };
    static ReadyText readyTextForMinutes(int64_t minutes);

    explicit GXMediaPlayerWaitControl(const pf::Value& offer);
    explicit GXMediaPlayerWaitControl(pf::IRef<GXMediaAsset> asset);

    void setReadyForPlayInNMins(int64_t minutes);
    void setBandwidthHintForPreview(bool isPreview);
    void setReadyToPlay();
    // The identifier of the item the wait is for: the offer's parent item, or the asset's.
    std::string _itemId() const;

    GXDescriptionOverlayControl* descriptionControl() const { return _descriptionControl.get(); }
    GXTextControl* loadingControl() const { return _loadingControl.get(); }
    GXWaitSpinnerControl* loadingSpinner() const { return _loadingSpinner.get(); }
    GXTextControl* readyToPlayInNMinsControl() const { return _readyToPlayInNMinsControl.get(); }
    GXWaitSpinnerControl* readyToPlayInNMinsSpinner() const { return _readyToPlayInNMinsSpinner.get(); }
    GXTextControl* readyToPlayControl() const { return _readyToPlayControl.get(); }
    GXTextControl* bandwidthHintControl() const { return _bandwidthHintControl.get(); }
    GXTransportControl* transport() const { return _transport.get(); }

    std::string accessibilityLabel() const override;
    void layoutSubcontrols() override;

private:
    ~GXMediaPlayerWaitControl() override;
    void _setup();
    static void _addFadeAnimationToControl(GXControl& control);
    pf::Ref<GXTextControl> makeLine(const std::string& key, double alpha);
    // The download bar shows the cache's item only when it is this wait's own.
    bool connectTransportIfCachingOwnItem();
    void _cachedItemsStateChanged(pf::Notification* notification);

    pf::IRef<GXMediaAsset> _asset;
    pf::Value _offer;
    pf::Ref<GXDescriptionOverlayControl> _descriptionControl;
    pf::Ref<GXTextControl> _loadingControl;
    pf::Ref<GXWaitSpinnerControl> _loadingSpinner;
    pf::Ref<GXTextControl> _readyToPlayInNMinsControl;
    pf::Ref<GXWaitSpinnerControl> _readyToPlayInNMinsSpinner;
    pf::Ref<GXTextControl> _readyToPlayControl;
    pf::Ref<GXTextControl> _bandwidthHintControl;
    pf::Ref<GXTransportControl> _transport;
};
