/*
 * Builds the menu screen for one video and makes this controller the list's data source and
 * delegate as well as the loader's delegate, leaving the rows themselves to subclasses. List and
 * loader refer back to it weakly, so they do not keep it alive.
 */
#include "youtube/WQUYTVideoMenuController.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTMediaAsset.h"

WQUYTVideoMenuController::WQUYTVideoMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage)
    : _asset(std::move(asset)) {
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    auto header = pf::make<GXHeaderControl>();
    // The asset must not be null. It is read from the member because the parameter has already
    // been moved from.
    ytSetupListHeader(*header, _asset->title());
    _menuView = pf::make<WQUYTCenteredMenuView>();
    _menuView->setListHeader(header);
    _menuView->setBackgroundImage(std::move(blurImage));
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(_menuView);
}

WQUYTVideoMenuController::~WQUYTVideoMenuController() {
    // Detach first, so that nothing reported during cancelling is sent to a controller being
    // destroyed.
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

GXListView& WQUYTVideoMenuController::list() const { return *_menuView->list(); }

pf::IRef<GXAuthenticatorInterface> WQUYTVideoMenuController::secureResourceAuthenticator() {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::youTube().get());
    return manager ? manager->authenticatorWithAccount(nullptr) : nullptr;
}
