/*
 * Shows the appliance's categories as a list, opens a single one directly, or puts up an alert
 * when there is no network or no library. The push, the return to this screen and the appliance's
 * category notification can each lead to _selectView(), which picks the view by the manager's
 * sharing state. _viewSelectedOnce tells that this choice has been made, and _computersListed that
 * the list is the view in use. The list callbacks read the appliance's current categories, so
 * _listedIDs alone remembers which rows were listed before.
 */
#include "apps/computers/COMPUTERSApplianceController.h"

#include "apps/computers/COMPUTERSAppliance.h"
#include "apps/settings/SettingsPreviewView.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLNSManagerInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

// Sharing states of the Lanshare manager.
constexpr int32_t kNoNetwork = 0;
constexpr int32_t kLanshareOff = 1;
constexpr int32_t kLibrariesFound = 2;
constexpr int32_t kNoneFound = 3;
// The alert type of a plain status message.
constexpr int32_t kStatusAlertType = 3;
// Leaving the stack waits for the pop that exhumed the screen to finish.
constexpr double kRemovalDelay = 0.1;

// A missing manager counts as Lanshare off; as hasLanshareAccount() is then false too, the push
// leads to the account screen.
int32_t sharingState() {
    auto* manager = KRXLNSManagerInterface::shared();
    return manager ? manager->sharingState() : kLanshareOff;
}

bool hasLanshareAccount() {
    auto* manager = KRXLNSManagerInterface::shared();
    return manager && manager->lnsAccountName().has_value();
}

// A category without an identifier still adds an empty string, so that an index into the result
// remains the row number.
std::vector<std::string> listedIDs(const std::vector<pf::Ref<GXApplianceCategory>>& categories) {
    std::vector<std::string> ids;
    for (const auto& category : categories) ids.push_back(category->identifier().value_or(""));
    return ids;
}

}  // namespace

COMPUTERSApplianceController::COMPUTERSApplianceController(pf::Ref<COMPUTERSAppliance> appliance)
    : _appliance(std::move(appliance)) {
    // Naming the appliance as the sender keeps out category changes of other appliances.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &COMPUTERSApplianceController::_lanshareServersChanged, GXApplianceCategoriesChangedNotification,
        _appliance.get());
}

COMPUTERSApplianceController::~COMPUTERSApplianceController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void COMPUTERSApplianceController::wasPushed() {
    GXViewController::wasPushed();
    // The account screen goes on top before any view is chosen here. _viewSelectedOnce is not
    // touched on this path, and wasExhumed() relies on that.
    if (sharingState() == kLanshareOff && !hasLanshareAccount()) {
        if (GXControllerStack* controllers = stack())
            controllers->pushController(_appliance->controllerForIdentifierArgs("add-lanshare-account", pf::Value()));
        return;
    }
    _selectView();
}

void COMPUTERSApplianceController::wasExhumed() {
    GXViewController::wasExhumed();
    int32_t state = sharingState();
    // Lanshare came on while the account screen was on top, so the choice that wasPushed() put off
    // is made now.
    if (state != kLanshareOff && !_viewSelectedOnce) {
        _selectView();
        return;
    }
    // Back from the account screen with Lanshare still off, or from the only library's screen
    // that opened by itself: the user meant to leave Computers.
    if (state == kLanshareOff || _appliance->applianceCategories().size() == 1) removeSelfSoon();
}

void COMPUTERSApplianceController::removeSelfSoon() {
    // The timer holds the controller weakly, so one destroyed within the delay is not kept alive
    // and the block does nothing.
    pf::Weak<COMPUTERSApplianceController> weak(this);
    pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kRemovalDelay, false, [weak](pf::Timer*) {
        // The strong reference keeps the controller alive during removeController(), even if the
        // stack gives up its own.
        auto self = weak.strongRef();
        if (!self) return;
        if (GXControllerStack* controllers = self->stack())
            controllers->removeController(pf::Ref<GXController>(self.get()));
    });
}

void COMPUTERSApplianceController::_lanshareServersChanged(pf::Notification*) {
    // Changes that come before the first choice are ignored. Acting on them beneath the account
    // screen would set the flag by which wasExhumed() knows that the choice is still open.
    if (_viewSelectedOnce) _selectView();
}

// Works in two steps: a list already in use is refreshed with its selection kept, then the sharing
// state decides whether that list stays, a single library opens or an alert takes its place.
void COMPUTERSApplianceController::_selectView() {
    _viewSelectedOnce = true;
    auto categories = _appliance->applianceCategories();
    if (_computersListed) {
        GXListView* list = _menuView->list();
        // The categories are new already: the keys listed before tell what the selection showed.
        std::optional<std::string> selectedID;
        // The selection must be read before reload(), while its row number still belongs to the
        // old keys. A negative or too large row leaves selectedID empty.
        int32_t selected = list->selection();
        if (selected >= 0 && size_t(selected) < _listedIDs.size()) selectedID = _listedIDs[size_t(selected)];
        list->reload();
        _listedIDs = listedIDs(categories);
        std::optional<pf::Ref<pf::IndexPath>> path;
        if (selectedID) path = listIndexPathForItemID(*list, *selectedID);
        // With "12-7" and "30-4" listed and row 1 selected, a new library ahead of them moves
        // "30-4" to row 2, and row 2 is selected. An empty path means nothing was selected, a null
        // one inside it that the key is gone; both fall back to row 0.
        list->selectRowAtIndexPath(path && *path ? **path : *pf::IndexPath::make(0, 0));
    }

    switch (sharingState()) {
        case kLibrariesFound: {
            if (categories.size() == 1) {
                // A category change can arrive while another screen covers this one; the library
                // is then not pushed over it.
                if (topOfStack()) {
                    pf::Ref<GXController> screen =
                        _appliance->controllerForIdentifierArgs(categories.front()->identifier().value_or(""), pf::Value());
                    if (screen && stack()) stack()->pushController(screen);
                }
                // The view is dropped and the flag cleared, so a second library appearing later
                // builds a new list. Coming back while there is still one category makes
                // wasExhumed() leave.
                setView(nullptr);
                _computersListed = false;
                return;
            }
            // The list was refreshed above; building another would lose the selection just
            // restored.
            if (_computersListed) return;
            auto preview = pf::make<SettingsPreviewView>();
            preview->setImageProxyWithOffsetScale(KRXResourceImageProxy::imageProxyWithImageNameImageType("Lanshare", "png"),
                                                  GXScalePointToScreen({0, 60}), {0.7f, 0.7f});
            preview->setImageReflectionAmount(0.2f);
            _menuView = pf::make<GXMediaMenuView>();
            _menuView->setTitle(_appliance->applianceInfo()->name().value_or(""));
            // The list gets weak references only, since this controller owns the menu view and
            // strong ones would form a cycle.
            pf::Ref<COMPUTERSApplianceController> self(this);
            _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
            _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
            _menuView->list()->setIdentifier(_appliance->applianceInfo()->key());
            _menuView->setPreview(preview);
            setView(_menuView);
            _listedIDs = listedIDs(categories);
            _computersListed = true;
            return;
        }
        case kNoneFound: {
            auto* manager = KRXLNSManagerInterface::shared();
            // Without a manager or an account name the subtext is formatted with an empty string.
            std::string account = manager ? manager->lnsAccountName().value_or("") : "";
            showAlert(GXLocalizedString("NoLansharesAvailableText2"),
                      pf::format(GXLocalizedString("NoLansharesAvailableSubtext"), account));
            return;
        }
        case kNoNetwork:
            showAlert(GXLocalizedString("NotConnectedToNetwork"), GXLocalizedString("CheckNetworkConnection"));
            return;
        // Lanshare off, or a state not named above, leaves the present view as it is.
        default:
            return;
    }
}

void COMPUTERSApplianceController::showAlert(const std::string& title, const std::string& secondaryText) {
    auto alert = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(kStatusAlertType, std::nullopt,
                                                                           std::nullopt, secondaryText);
    alert->setTitle(title);
    setView(alert);
    // Clearing the flag makes the next kLibrariesFound build a fresh list, and keeps the refresh
    // step away from the menu view the alert replaced.
    _computersListed = false;
}

std::optional<int32_t> COMPUTERSApplianceController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return int32_t(_appliance->applianceCategories().size());
}

std::optional<pf::Ref<GXControl>> COMPUTERSApplianceController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    auto categories = _appliance->applianceCategories();
    // The categories are read anew on each call and may have shrunk since the rows were counted,
    // so the row is checked again.
    if (path.row() < 0 || size_t(path.row()) >= categories.size()) return std::nullopt;
    const auto& category = categories[size_t(path.row())];
    auto item = GXMenuItem::control();
    item->setText(category->name());
    item->setIdentifier(category->identifier().value_or(""));
    item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return pf::Ref<GXControl>(item);
}

std::optional<std::string> COMPUTERSApplianceController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    // Categories are identified by the library's key already.
    auto categories = _appliance->applianceCategories();
    if (path.row() < 0 || size_t(path.row()) >= categories.size()) return std::nullopt;
    return categories[size_t(path.row())]->identifier();
}

std::optional<pf::Ref<pf::IndexPath>> COMPUTERSApplianceController::listIndexPathForItemID(GXListView& list,
                                                                                         const std::string& itemID) {
    auto categories = _appliance->applianceCategories();
    for (size_t row = 0; row < categories.size(); ++row) {
        // A category without an identifier matches no itemID, not even the empty string that
        // listedIDs() records for it.
        if (categories[row]->identifier() == itemID) return pf::IndexPath::make(0, int32_t(row));
    }
    (void)list;
    // Not found is a null reference inside a filled optional, so callers have to test both layers,
    // as _selectView() does.
    return pf::Ref<pf::IndexPath>();
}

bool COMPUTERSApplianceController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Holds the controller for the whole call, in case pushing a screen releases other references
    // to it.
    pf::Ref<COMPUTERSApplianceController> protectedThis(this);
    auto categories = _appliance->applianceCategories();
    if (path->row() < 0 || size_t(path->row()) >= categories.size()) return false;
    pf::Ref<GXController> screen =
        _appliance->controllerForIdentifierArgs(categories[size_t(path->row())]->identifier().value_or(""), pf::Value());
    if (screen && stack()) stack()->pushController(screen);
    // A row in range gives true even when the appliance returned no screen and nothing was pushed.
    return true;
}
