/*
 * Builds the dialog's menu once, from the store account that is active at construction, and turns
 * the selected row into `response`. The constructor fills the header and then makes the controller
 * the list's data source and delegate. The list asks it for rows, and a selection comes back
 * through `listDidSelectItemAtIndexPath`, which records the choice and dismisses the dialog by its
 * identifier.
 */
#include "accounts/KRXParvelSignInController.h"

#include "platform/base/Format.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/KRXParvelSignInHeaderView.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXParvelSignInController::KRXParvelSignInController(bool suppressSignInDialog)
    : _suppressSignInDialog(suppressSignInDialog), _menuView(pf::make<GXMediaMenuView>(1)),
      _header(KRXParvelSignInHeaderView::control()) {
    std::optional<std::string> storeAccount = KRXStoreAccountManager::sharedInstance()->activeAccountName();
    // Fixed from here on: the row count, the row texts and the meaning of a selection all depend
    // on it, so they agree even if the store account changes while the dialog is up.
    _haveZeltoID = storeAccount.has_value();
    // False in just one of the four cases: suppressed and without a store account. With a store
    // account the dialog can display even when suppressed.
    _canDisplay = !(_suppressSignInDialog && !_haveZeltoID);

    _header->setTitle(localizedStoreString("Parvel"));
    GXImageLoaderInterface* loader = GXImageLoaderInterface::shared();
    // Without a loader or the picture, the header simply goes without a main image.
    if (pf::Ref<pf::Image> image = loader ? loader->imageFromPrimaryBundle("parvel", "png") : nullptr)
        _header->setMainImage(KRXImage::imageWithCGImageRefPreserveAlpha(image, true));
    _header->setInstructionText(localizedStoreString("ParvelSignInInstructions"));
    _header->setLowerInstructionText(
        storeAccount ? pf::format(localizedStoreString("ParvelSignInWithZeltoID"), *storeAccount) : std::string());
    _header->setFrame(pf::Rect(pf::Point{0, 0}, _header->sizeThatFits(pf::Size{})));
    // The header keeps the usual room above and below it, and may be wider than the list.
    _menuView->setListHeader(_header);
    _menuView->setHeaderCanExpandListWidth(true);
    setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    setView(_menuView);
    // The controller owns the menu view, so the list gets weak references back to it; strong ones
    // would form a cycle that keeps both alive.
    pf::Ref<KRXParvelSignInController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
}

KRXParvelSignInController::~KRXParvelSignInController() = default;

std::optional<int32_t> KRXParvelSignInController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> KRXParvelSignInController::listNumberOfRowsInSection(GXListView&, int32_t) {
    return _haveZeltoID ? 2 : 1;
}

std::optional<pf::Ref<GXControl>> KRXParvelSignInController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                        const pf::IndexPath& path) {
    const char* key = !_haveZeltoID ? "SignIn"
                      : path.row() == 0 ? "ParvelAccountUseLumoraConfirm"
                                        : "ParvelAccountUseLumoraDeny";
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(localizedStoreString(key), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

std::optional<float> KRXParvelSignInController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(kRowHeight);
}

bool KRXParvelSignInController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // Without a store account the single "sign in" row gives 0, the same value as accepting the
    // store account's credentials, so a reader of `response` needs `haveZeltoID` to tell them
    // apart. A missing path counts as the first row. The value is set before the dismissal, so
    // code that runs as the dialog closes already sees it.
    _response = (!_haveZeltoID || !path || path->row() == 0) ? 0 : 1;
    GXDialog::dismissDialogWithIdentifier(kDialogIdentifier);
    return true;
}
