/*
 * Offers two thumbs and sends the chosen one as a single rating request. When the answer comes,
 * the menu tells the rest of the program by notification and then takes itself off the stack. The
 * options menu listens for that notification, so no direct link between the two is needed.
 */
#include "youtube/WQUYTRateMenuController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXResourceImageProxy.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTCommunityFeaturesDocument.h"
#include "youtube/WQUYTOptionsMenuController.h"

WQUYTRateMenuController::WQUYTRateMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage)
    : WQUYTVideoMenuController(std::move(asset), std::move(blurImage)) {
    menuView()->setMenuDescription(GXLocalizedString("YTSelectRatingExplanation"));
}

WQUYTRateMenuController::~WQUYTRateMenuController() = default;

std::optional<pf::Ref<GXControl>> WQUYTRateMenuController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                       const pf::IndexPath& path) {
    // Row 0 is the like and row 1 the dislike; the selection below reads the rows the same way.
    if (path.row() < 0 || path.row() > 1) return std::nullopt;
    bool like = path.row() == 0;
    pf::Ref<GXImageControl> thumb = GXImageControl::imageControl();
    thumb->setContentMode(1);
    thumb->setAcceptsFocus(true);
    thumb->setImageProxyAsContents(
        KRXResourceImageProxy::imageProxyWithImageNameImageType(like ? "Large_ThumbsUP" : "Large_ThumbsDOWN", "png"));
    thumb->setAccessibilityLabel(localizedStoreString(like ? "LikeAccessibilityLabel" : "DislikeAccessibilityLabel"));
    return pf::Ref<GXControl>(thumb);
}

bool WQUYTRateMenuController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || path->row() > 1) return false;
    // The press counts as handled even when nothing is sent. Offline, the mark below stays unset,
    // so the user can choose again once the connection is back; after a request has gone out,
    // further presses do nothing.
    if (!pf::NetworkUtilities::isInternetAvailable() || _itemPreviouslySelected) return true;
    documentLoader()->loadDocument(pf::make<WQUYTRateDocument>(asset(), path->row() == 0));
    _itemPreviouslySelected = true;
    return true;
}

void WQUYTRateMenuController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    if (!dynamic_cast<WQUYTRateDocument*>(document)) return;
    // A failure is only logged; the steps below run for it as well.
    if (document->error()) _KRXLog(3, "YOUTUBE", "Error while rating: %@", document->error());
    // Posted before the menu is removed, so the options menu has already changed its rating row
    // when it comes back into view.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kYTSubmittedRatingNotification, nullptr);
    // This very menu: whatever came over it stays.
    if (GXControllerStack* controllerStack = stack()) controllerStack->removeController(pf::Ref<GXController>(this));
}
