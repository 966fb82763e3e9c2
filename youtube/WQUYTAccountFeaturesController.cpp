/*
 * Shows the signed-in account's feeds and a sign-out row, using the list set-up shared with the
 * root screen. The account's name, read once at construction, gives the screen its title and
 * identifier. Selecting the sign-out row ends the session first and then tells the controller,
 * which gives up its place on the stack. The controller owns the row handler, and the handler
 * points back to it weakly.
 */
#include "youtube/WQUYTAccountFeaturesController.h"

#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/VQYTController.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

namespace {

constexpr const char* kIdentifier = "yt-account-features";

// Treats an empty name as no name, so the title falls back to the general label and the identifier
// gets no trailing slash.
std::optional<std::string> accountName() {
    std::optional<std::string> name = YTAccountManager::currentAccountName();
    return name && !name->empty() ? name : std::nullopt;
}

}  // namespace

// Only a weak reference is kept: the controller holds this handler strongly, and two strong
// references would keep both alive for good.
WQUYTAccountFeaturesCustomSectionHandler::WQUYTAccountFeaturesCustomSectionHandler(
    const pf::Ref<WQUYTAccountFeaturesController>& controller)
    : _accountFeaturesController(controller) {}

pf::Ref<GXControl> WQUYTAccountFeaturesCustomSectionHandler::itemForIndex(const pf::IndexPath& path) {
    if (path.row() != 0) return nullptr;
    auto item = GXMenuItem::control();
    item->setText(GXLocalizedString("YTLogOut"));
    // The account's name goes on the right of the row, so it is plain who is being signed out.
    item->setRightJustifiedTextWithAttributes(YTAccountManager::currentAccountName(),
                                              GXThemeInfo::sharedTheme()->settingsItemSmallTextAttributes());
    return item;
}

std::optional<std::string> WQUYTAccountFeaturesCustomSectionHandler::itemIDForIndex(const pf::IndexPath& path) {
    return path.row() == 0 ? std::optional<std::string>("logout") : std::nullopt;
}

bool WQUYTAccountFeaturesCustomSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t,
                                                                              bool*) {
    if (path.row() != 0) return false;
    // Signing out comes first, so the accounts menu that takes over is made after the session has
    // ended. It does not depend on the screen: if the controller is already gone, only the change
    // of screen is skipped.
    YTAccountManager::logOut();
    if (auto controller = _accountFeaturesController.strongRef()) controller->_didLogout();
    return true;
}

WQUYTAccountFeaturesController::WQUYTAccountFeaturesController() {
    std::optional<std::string> name = accountName();
    // An account called demo gives yt-account-features/demo, so each account has an identifier of
    // its own.
    setIdentifier(name ? std::string(kIdentifier) + "/" + *name : std::string(kIdentifier));
    _menuView = ytroot::makeMenuView(name ? *name : GXLocalizedString("YTAccount"));
    setView(_menuView);
}

WQUYTAccountFeaturesController::~WQUYTAccountFeaturesController() = default;

std::vector<pf::Ref<WQUYTListSection>> WQUYTAccountFeaturesController::_sections() {
    std::vector<pf::Ref<pf::Object>> specs;
    for (int32_t type : {WQUYTFeedTypeMyVideos, WQUYTFeedTypeFavorites, WQUYTFeedTypeWatchLater})
        specs.push_back(WQUYTVideosDocumentSpec::videosDocumentSpecForType(type));
    for (int32_t type : {WQUYTCollectionsTypeSubscriptions, WQUYTCollectionsTypePlaylists})
        specs.push_back(WQUYTCollectionsDocumentSpec::collectionsDocumentSpecForType(type));
    // Feeds first and the custom section second, as setUpList expects. The count of 1 matches the
    // handler, which answers for row 0 alone.
    return {ytroot::feedsSection(std::move(specs)), pf::make<WQUYTCustomListSection>(1)};
}

void WQUYTAccountFeaturesController::wasPushed() {
    GXViewController::wasPushed();
    if (!_sectionHandler)
        _sectionHandler = pf::make<WQUYTAccountFeaturesCustomSectionHandler>(pf::Ref<WQUYTAccountFeaturesController>(this));
    GXControllerStack* onStack = stack();
    // The list takes its identifier from the screen's path on the stack, which can only be asked
    // for once the screen is pushed. Without a stack the list gets none.
    std::optional<std::string> listIdentifier = onStack ? onStack->stackPathForController(*this) : std::nullopt;
    _listDataSourceAspect = ytroot::setUpList(*_menuView, onStack, _collectionHandler,
                                              pf::IRef<WQUYTListSectionHandling>(_sectionHandler), listIdentifier,
                                              _sections());
}

void WQUYTAccountFeaturesController::_didLogout() {
    // With no stack there is nothing to swap or remove, and the screen stays as it is.
    GXControllerStack* onStack = stack();
    pf::Ref<GXController> menu = WQUYTMakeAccountsMenuController();
    if (!onStack) return;
    // Until the accounts menu is there, signing out goes back to the root.
    if (menu) onStack->swapController(menu);
    else onStack->removeController(pf::Ref<GXController>(this));
}
