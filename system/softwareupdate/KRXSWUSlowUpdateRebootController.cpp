#include "system/softwareupdate/KRXSWUSlowUpdateRebootController.h"

#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {
constexpr int32_t kSpinnerAccessory = 6;
}  // namespace

pf::Ref<KRXSWUSlowUpdateRebootController> KRXSWUSlowUpdateRebootController::initWithRebootBlock(RebootBlock block) {
    return pf::make<KRXSWUSlowUpdateRebootController>(std::move(block));
}

KRXSWUSlowUpdateRebootController::KRXSWUSlowUpdateRebootController(RebootBlock block)
    : _rebootBlock(std::move(block)) {
    addLabel(kKRXSWUSlowUpdateRebootLabel);
    _menuView = GXMenuView::menuViewWithListAlignment(1);
    _menuView->setTitle(localizedStoreString("SWUpdateConfirmTitle"));
    _menuView->setMenuDescription(localizedStoreString("SWUpdateSlowUpdateText"));
    pf::Ref<KRXSWUSlowUpdateRebootController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
}

KRXSWUSlowUpdateRebootController::~KRXSWUSlowUpdateRebootController() {
    _menuView->list()->setDataSource(nullptr);
    _menuView->list()->setDelegate(nullptr);
}

void KRXSWUSlowUpdateRebootController::wasPushed() {
    GXViewController::wasPushed();
    _pushedAt = GXCurrentTimeInSeconds();
}

bool KRXSWUSlowUpdateRebootController::gxEventAction(GXEvent& event) {
    int32_t action = event.remoteAction();
    if (action != kGXRemotePlayPauseSelectButton && action != kGXRemoteSelectButton) return true;
    if (event.timeStamp() < _pushedAt) return true;
    return GXViewController::gxEventAction(event);
}

std::optional<int32_t> KRXSWUSlowUpdateRebootController::listNumberOfRowsInSection(GXListView&, int32_t) { return 1; }

std::optional<pf::Ref<GXControl>> KRXSWUSlowUpdateRebootController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (path.row() != 0) return pf::Ref<GXControl>(item);
    item->setTextWithAttributes(localizedStoreString("SWUpdateShowUpdateRestartButtonText"),
                                item->centeredTextAttributes());
    if (_attemptingToReboot) item->addAccessoryOfType(kSpinnerAccessory);
    return pf::Ref<GXControl>(item);
}

bool KRXSWUSlowUpdateRebootController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->row() != 0 || !_rebootBlock) return true;
    _attemptingToReboot = true;
    _rebootBlock();
    list.reload();
    return true;
}
