#include "channels/script/VQInternetAddSiteController.h"

#include "channels/script/KRXAddSiteService.h"
#include "channels/script/KRXNativeMerchant.h"
#include "channels/script/VQInternetDeleteSiteDialog.h"
#include "channels/script/VQInternetTextEntryDialog.h"
#include "platform/services/KRXBindingAdaptor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/SystemApplicationService.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXButtonControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <utility>

namespace {

constexpr const char* kAddSiteMerchantIdentifier = "internet-add-site";
constexpr int32_t kAddSection = 0;
constexpr int32_t kSitesSection = 1;
constexpr float kAddRowHeight = 52;
constexpr float kSiteRowHeight = 75;

void pushOnApplicationStack(pf::Ref<GXController> controller) {
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(controller);
}

}  // namespace

void VQInternetAddSiteController::installStartupService() {
    KRXAddSiteService::installStartupService();
    KRXNativeMerchant::registerRootControllerMaker(kAddSiteMerchantIdentifier, [] {
        return pf::Ref<GXController>(pf::make<VQInternetAddSiteController>());
    });
}

VQInternetAddSiteController::VQInternetAddSiteController() {
    _trashCanImage = imageFromPrimaryBundle("DeleteTrashcan", "png");
    loadSiteData();
    createMediaMenuView();
    setView(_addSiteListViewControl);
}

VQInternetAddSiteController::~VQInternetAddSiteController() {
    for (auto& binding : _rowBindings) binding->releaseBindingAdaptor();
}

void VQInternetAddSiteController::loadSiteData() { _currentSiteData = KRXAddSiteService::extraInternetSites(); }

void VQInternetAddSiteController::createMediaMenuView() {
    _addSiteListViewControl = pf::make<GXMediaMenuView>(1);
    _addSiteListViewControl->setTitle(GXLocalizedString("Add Site Manager"));
    GXListView* list = _addSiteListViewControl->list();
    list->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    list->setDelegate(pf::IWeak<GXListViewDelegate>(this));
}

void VQInternetAddSiteController::wasExhumed() {
    GXViewController::wasExhumed();
    loadSiteData();
    // The reload makes every row again, each with a binding of its own: the old rows' go first.
    for (auto& binding : _rowBindings) binding->releaseBindingAdaptor();
    _rowBindings.clear();
    if (_addSiteListViewControl) _addSiteListViewControl->list()->reload();
}

bool VQInternetAddSiteController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if ((action == kGXRemoteMenuButton || action == kGXRemoteTopMenuButton) && event.value() == 1 &&
        stack() && stack()->peekController() == this)
        _userIsLeaving = true;
    return GXViewController::gxEventAction(event);
}

void VQInternetAddSiteController::wasPopped() {
    GXViewController::wasPopped();
    // The channels of the sites are built at start-up: the shell starts again to read the list.
    // Only when the user leaves: the shell clearing its screens (at the end of a run) must not
    // start it again.
    if (!std::exchange(_userIsLeaving, false)) return;
    pf::SystemApplicationService::shutDown(true);
}

std::optional<int32_t> VQInternetAddSiteController::numberOfSectionsInList(GXListView&) {
    return _currentSiteData.empty() ? 1 : 2;
}

std::optional<int32_t> VQInternetAddSiteController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kAddSection) return 1;
    if (section == kSitesSection) return int32_t(_currentSiteData.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> VQInternetAddSiteController::listSectionHeaderForSection(GXListView&,
                                                                                          int32_t section) {
    if (section != kSitesSection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(GXLocalizedString("Current Sites"));
    divider->setHeightStyle(1);
    return pf::Ref<GXControl>(divider);
}

std::optional<float> VQInternetAddSiteController::listHeightForSectionHeader(GXListView&, int32_t section) {
    if (section != kSitesSection) return std::nullopt;
    return GXThemeInfo::sharedTheme()->smallHeightDividerRowHeight();
}

std::optional<pf::Ref<GXControl>> VQInternetAddSiteController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    if (path.section() == kAddSection) {
        auto item = GXMenuItem::control();
        item->setText(GXLocalizedString("Add New Site"));
        return pf::Ref<GXControl>(item);
    }
    if (path.section() != kSitesSection || path.row() < 0 || size_t(path.row()) >= _currentSiteData.size())
        return std::nullopt;
    return siteRow(_currentSiteData[size_t(path.row())]);
}

pf::Ref<GXControl> VQInternetAddSiteController::siteRow(const pf::Ref<KRXAddSiteEntry>& site) {
    auto item = GXMenuItem::control();
    item->setText(site->name().value_or(""));
    item->setDetailedText(site->siteURL().value_or(""));
    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(item);
    auto button = GXButtonControl::actionButtonWithImageSubtitleBadge(_trashCanImage, nullptr, nullptr);
    button->setCenterImage(true);
    button->setEventHandlerBlock([site](GXEvent& event) {
        const int32_t action = event.remoteAction();
        if ((action != kGXRemotePlayPauseSelectButton && action != kGXRemoteSelectButton) || event.value() != 1)
            return false;
        pushOnApplicationStack(VQInternetDeleteSiteDialog::initWithSiteInfo(site));
        return true;
    });
    // The trash can shows only on the focused row.
    _rowBindings.push_back(row->bindButtonHiddenToUnfocused(*button));
    row->setActionButton(button);
    return row;
}

std::optional<float> VQInternetAddSiteController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    return GXScaleHeightToScreen(path.section() == kAddSection ? kAddRowHeight : kSiteRowHeight);
}

bool VQInternetAddSiteController::listDidFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path || path->section() != kSitesSection) return false;
    if (auto* row = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*path)))
        row->setActiveControl(row->menuItem());
    return false;
}

bool VQInternetAddSiteController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == kAddSection) {
        pushOnApplicationStack(pf::make<VQInternetTextEntryDialog>());
        return true;
    }
    if (path->section() == kSitesSection && path->row() >= 0 && size_t(path->row()) < _currentSiteData.size()) {
        pushOnApplicationStack(VQInternetTextEntryDialog::editAddSite(_currentSiteData[size_t(path->row())]));
        return true;
    }
    return false;
}
