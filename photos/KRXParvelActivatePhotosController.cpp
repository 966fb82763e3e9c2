#include "photos/KRXParvelActivatePhotosController.h"

#include "photos/KRXHalvernAccounts.h"
#include "photos/KRXHalvernController.h"
#include "photos/KRXHalvernDataClient.h"
#include "platform/services/KRXImage.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/KRXParvelSignInHeaderView.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

pf::Ref<GXController> KRXParvelActivatePhotosController::appRootControllerWithMode(int64_t mode) {
    auto settings = KRXSettingsFacade::sharedInstance();
    if (halvernaccounts::isSignedIn() && (settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream) ||
                                settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums)))
        return KRXHalvernController::rootControllerWithMode(mode);
    return pf::make<KRXParvelActivatePhotosController>(int32_t(mode));
}

pf::Ref<GXController> KRXParvelActivatePhotosController::appRootControllerWithModePhotoBlock(
    int64_t mode, KRXHalvernController::SinglePhotoBlock photoBlock) {
    pf::Ref<GXController> root = appRootControllerWithMode(mode);
    if (auto* photos = dynamic_cast<KRXHalvernController*>(root.get()))
        photos->setSinglePhotoSelectionBlock(std::move(photoBlock));
    else if (auto* activation = dynamic_cast<KRXParvelActivatePhotosController*>(root.get()))
        activation->_singlePhotoSelectionBlock = std::move(photoBlock);
    return root;
}

KRXParvelActivatePhotosController::KRXParvelActivatePhotosController(int32_t mode)
    : _mode(mode), _halvernAccountOnInit(halvernaccounts::isSignedIn()) {
    if (!_halvernAccountOnInit) return;
    _menuView = pf::make<GXMediaMenuView>(1);
    auto header = KRXParvelSignInHeaderView::control();
    header->setTitle(localizedStoreString("Fotorill"));
    header->setMainImage(imageFromPrimaryBundle("parvel", "png"));
    header->setInstructionText(localizedStoreString("FotorillEnableInstructions"));
    _menuView->setListHeader(header);
    _menuView->setHeaderCanExpandListWidth(true);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(pf::Ref<KRXParvelActivatePhotosController>(this)));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(pf::Ref<KRXParvelActivatePhotosController>(this)));
    _menuView->setFrame(GXScreen::drawingBounds());
    _menuView->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    setView(_menuView);
}

KRXParvelActivatePhotosController::~KRXParvelActivatePhotosController() = default;

pf::IRef<GXAuthenticatorInterface> KRXParvelActivatePhotosController::secureResourceAuthenticator() {
    return halvernaccounts::authenticator();
}

std::optional<pf::Ref<GXControl>> KRXParvelActivatePhotosController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                                    const pf::IndexPath& path) {
    if (path.row() != 0) return pf::Ref<GXControl>();
    auto row = GXMenuItem::control();
    row->setTextWithAttributes(localizedStoreString("FotorillEnableParvelPhotos"), row->centeredTextAttributes());
    return pf::Ref<GXControl>(row);
}

bool KRXParvelActivatePhotosController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() != 0) return false;
    pf::Ref<KRXParvelActivatePhotosController> protectedThis(this);
    setView(nullptr);
    _performActivation();
    return true;
}

void KRXParvelActivatePhotosController::_onWasPushed() {
    if (!_halvernAccountOnInit) _performActivation();
}

void KRXParvelActivatePhotosController::_performActivation() {
    // Without an account (the sign-in was not offered or did not end in one) the root screen
    // could not be made: this screen would only give way to another like it, and again.
    if (!halvernaccounts::isSignedIn()) {
        _removeSelf();
        return;
    }
    auto settings = KRXSettingsFacade::sharedInstance();
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream, true);
    settings->setParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums, true);
    pf::Ref<GXController> root = appRootControllerWithModePhotoBlock(_mode, _singlePhotoSelectionBlock);
    pf::Weak<KRXParvelActivatePhotosController> weak(this);
    // Only this screen gives way, and only while it is on its stack.
    auto giveWay = [weak, root] {
        auto self = weak.strongRef();
        if (!self) return;
        if (GXControllerStack* shownOn = self->stack()) shownOn->replaceController(pf::Ref<GXController>(self), root);
    };
    if (_mode != KRXHalvernController::kModeBrowse) {
        giveWay();
        return;
    }
    _displayScreensaverDialogWithCompletionHandler(giveWay);
}
