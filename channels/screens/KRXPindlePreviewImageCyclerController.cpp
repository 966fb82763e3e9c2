/*
 * Builds the banners up front and decides, when the cycler wants to move, whether the banner it
 * asks for may be shown. setItems() makes the controls, gives them their frame and starts them
 * getting ready; from then on the cycler's questions are answered from that list alone. A first
 * banner that is not ready puts the controller in a waiting state, which ends when the banner
 * announces itself or new items are set.
 */
#include "channels/screens/KRXPindlePreviewImageCyclerController.h"

#include "channels/pages/KRXFeedElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/core/foundation/GXReady.h"
#include "ui/core/theme/GXScaling.h"

namespace {

pf::NotificationCenter& notifications() { return *pf::NotificationCenter::defaultCenter(); }

}  // namespace

KRXPindlePreviewImageCyclerController::~KRXPindlePreviewImageCyclerController() { notifications().removeObserver(this); }

void KRXPindlePreviewImageCyclerController::setItems(pf::Value items) {
    KRXFeedCyclerController::setItems(std::move(items));
    // Done while the old controls are still held by _controls: _waitingFor is a bare pointer to
    // one of them, and its registration must go before that control does.
    _stopWaiting();
    std::vector<pf::Ref<GXControl>> controls;
    const pf::Rect frame = GXScaleRectToScreen({71, 337, 568, 333});
    const pf::Value& list = this->items();
    for (size_t i = 0; i < list.count(); ++i) {
        const pf::Value& item = list[i];
        pf::Ref<GXControl> control;
        if (auto element = item.objectValueAs<KRXFeedElement>())
            control = KRXFeedControlFactory::controlForFeedElement(*element);
        else
            control = KRXFeedControlFactory::controlForDictionaryMerchant(item, merchant());
        // A banner the factory cannot make is left out, so that every index stands for a banner.
        if (!control) continue;
        control->setFrame(frame);
        if (auto* ready = dynamic_cast<GXReady*>(control.get())) ready->getReady();
        // With three items of which the second makes no control, the third is stored at index 1.
        controls.push_back(std::move(control));
    }
    _controls = std::move(controls);
}

int32_t KRXPindlePreviewImageCyclerController::numberOfItemsInCycler(GXCyclerControl&) {
    return int32_t(_controls.size());
}

pf::Ref<GXControl> KRXPindlePreviewImageCyclerController::cyclerItemAtIndex(GXCyclerControl&, int32_t index) {
    if (index < 0 || size_t(index) >= _controls.size()) return nullptr;
    return _controls[size_t(index)];
}

std::optional<int32_t> KRXPindlePreviewImageCyclerController::cyclerWillCycleToItemAtIndex(GXCyclerControl& cycler,
                                                                                        int32_t index) {
    if (index < 0 || size_t(index) >= _controls.size()) return kGXCyclerNotFound;
    GXControl* control = _controls[size_t(index)].get();
    auto* ready = dynamic_cast<GXReady*>(control);
    // A control that is no GXReady has nothing to wait for and is let through at once.
    if (!ready || ready->isReady()) return index;
    // The first banner is worth waiting for: the cycler shows it the moment it is ready. Others
    // are only skipped until they come round again.
    if (index == 0 && !isWaiting()) {
        _waitingCycler = pf::Weak<GXCyclerControl>(&cycler);
        _waitingFor = control;
        notifications().addObserverSelectorNameObject(this, &KRXPindlePreviewImageCyclerController::_firstItemReady,
                                                      GXReadyNotification, control);
    }
    return kGXCyclerNotFound;
}

void KRXPindlePreviewImageCyclerController::_stopWaiting() {
    if (_waitingFor) notifications().removeObserverNameObject(this, GXReadyNotification, _waitingFor);
    _waitingFor = nullptr;
    _waitingCycler = nullptr;
}

void KRXPindlePreviewImageCyclerController::_firstItemReady(pf::Notification*) {
    pf::Ref<KRXPindlePreviewImageCyclerController> protectedThis(this);
    pf::Ref<GXCyclerControl> cycler = _waitingCycler.strongRef();
    // Waiting is cleared before cycling, because cycle() can ask cyclerWillCycleToItemAtIndex()
    // again, which starts a new wait only when none is under way. The strong reference is taken
    // first, since _stopWaiting() empties the weak one.
    _stopWaiting();
    if (cycler) cycler->cycle();
}
