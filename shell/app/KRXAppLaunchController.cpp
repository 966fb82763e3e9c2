#include "shell/app/KRXAppLaunchController.h"

#include "channels/script/KRXNativeMerchant.h"
#include "platform/services/KRXApplicationWorkspace.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXProcessManager.h"
#include "shell/services/HNMessagesControllerInterface.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <array>

namespace {

// System applications that are not the user's to start, and the maker's network-measurement tool.
constexpr std::array<const char*, 4> kExcludedBundleIDs = {"com.zelto.coreaudio.midi", "com.zelto.hennock",
                                                           "com.zelto.MobileReplayer", "com.zelto.netprobe"};

bool isExcluded(const std::string& bundleID) {
    return std::any_of(kExcludedBundleIDs.begin(), kExcludedBundleIDs.end(),
                       [&](const char* excluded) { return bundleID == excluded; });
}

}  // namespace

void KRXAppLaunchController::registerRootController() {
    KRXNativeMerchant::registerRootControllerMaker(
        "ondrel", [] { return pf::Ref<GXController>(pf::make<KRXAppLaunchController>()); });
}

KRXAppLaunchController::KRXAppLaunchController() : _menuView(pf::make<GXMediaMenuView>()) {
    _menuView->setTitle(std::string("Installed Apps"));
    setView(_menuView);
    pf::Ref<KRXAppLaunchController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    for (const auto& application : KRXApplicationWorkspace::installedApplications()) {
        if (isExcluded(application.bundleIdentifier)) continue;
        _installedBundleIDs.push_back(application.bundleIdentifier);
        _installedAppNames.push_back(application.bundlePath.substr(application.bundlePath.rfind('/') + 1));
    }
}

KRXAppLaunchController::~KRXAppLaunchController() = default;

std::optional<int32_t> KRXAppLaunchController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> KRXAppLaunchController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(_installedBundleIDs.size());
}

std::optional<pf::Ref<GXControl>> KRXAppLaunchController::listSectionHeaderForSection(GXListView&, int32_t) {
    return pf::Ref<GXControl>();
}

std::optional<pf::Ref<GXControl>> KRXAppLaunchController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                        const pf::IndexPath& path) {
    if (path.row() < 0 || size_t(path.row()) >= _installedAppNames.size()) return std::nullopt;
    auto item = GXMenuItem::control();
    item->setText(_installedAppNames[size_t(path.row())]);
    return pf::Ref<GXControl>(item);
}

std::optional<std::string> KRXAppLaunchController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    if (path.row() < 0 || size_t(path.row()) >= _installedBundleIDs.size()) return std::nullopt;
    return _installedBundleIDs[size_t(path.row())];
}

std::optional<pf::Ref<pf::IndexPath>> KRXAppLaunchController::listIndexPathForItemID(GXListView&,
                                                                                    const std::string& itemID) {
    auto found = std::find(_installedBundleIDs.begin(), _installedBundleIDs.end(), itemID);
    if (found == _installedBundleIDs.end()) return pf::Ref<pf::IndexPath>();
    return pf::IndexPath::make(0, int32_t(found - _installedBundleIDs.begin()));
}

// Left empty on the box: activating the list opens nothing of its own; a row answers its select.
bool KRXAppLaunchController::listWasActivated(GXListView&) { return false; }

bool KRXAppLaunchController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    _activateBundleIdentifierAtIndexPath(path);
    return true;
}

bool KRXAppLaunchController::listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    _activateBundleIdentifierAtIndexPath(path);
    return true;
}

void KRXAppLaunchController::_activateBundleIdentifierAtIndexPath(const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _installedBundleIDs.size()) return;
    _activateApplicationWithBundleID(_installedBundleIDs[size_t(path->row())]);
}

void KRXAppLaunchController::_activateApplicationWithBundleID(const std::string& bundleID) {
    if (bundleID == kWhatsNewBundleIdentifier) {
        auto* messages = HNMessagesControllerInterface::shared();
        pf::Ref<GXController> whatsNew = messages ? messages->makeNewFeaturesController() : pf::Ref<GXController>();
        if (!whatsNew) {
            _KRXLog(4, kKRXSystemLog, "Installed Apps: no what's-new screen");
            return;
        }
        GXApplicationStackManager::sharedInstance()->stack()->pushController(whatsNew);
        return;
    }
    KRXProcessManager::sharedInstance().activateApplication(bundleID, std::nullopt, false, nullptr);
}
