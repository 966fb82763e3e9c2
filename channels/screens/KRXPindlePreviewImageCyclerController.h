#pragma once

#include "channels/screens/KRXFeedCyclerController.h"

#include <vector>

class GXControl;
namespace pf {
class Notification;
}

// Serves a game preview's banner cycler. The banners are made once, when the items are set, and
// asked at once to get ready; the cycler never shows one that is not ready. When the first banner
// is the one not ready yet, the cycler is held and cycled as soon as that banner announces it is.
class KRXPindlePreviewImageCyclerController : public KRXFeedCyclerController {
public:
    KRXPindlePreviewImageCyclerController() = default;

    // Page elements (held as object values) or page dictionaries; an item that makes no control is
    // left out.
    void setItems(pf::Value items) override;
    const std::vector<pf::Ref<GXControl>>& controls() const { return _controls; }
    bool isWaiting() const { return _waitingFor != nullptr; }

    int32_t numberOfItemsInCycler(GXCyclerControl& cycler) override;
    pf::Ref<GXControl> cyclerItemAtIndex(GXCyclerControl& cycler, int32_t index) override;
    std::optional<int32_t> cyclerWillCycleToItemAtIndex(GXCyclerControl& cycler, int32_t index) override;

protected:
    ~KRXPindlePreviewImageCyclerController() override;

private:
    void _stopWaiting();
    void _firstItemReady(pf::Notification* notification);

    std::vector<pf::Ref<GXControl>> _controls;
    // The cycler held for the first banner; weak, since the cycler's owner keeps this controller.
    pf::Weak<GXCyclerControl> _waitingCycler;
    const GXControl* _waitingFor = nullptr;
};
