/*
 * Runs the three-row options list of a video. Rows are drawn from the menu's state: the rated and
 * flagged marks kept here and the favourite mark kept on the asset. Choosing a row either opens
 * the rating menu or hands a request document to the loader, whose answer comes back to
 * documentLoaderDidLoadDocument(). The rating's end arrives another way, through a notification
 * posted by the rating menu. After a change of state the list is reloaded, which is what brings
 * the new texts up.
 */
#include "youtube/WQUYTOptionsMenuController.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTCommunityFeaturesDocument.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTRateMenuController.h"

namespace {
constexpr int32_t kLimitSound = 18;
// The service refuses an add of a favourite already there, or a removal of one that is not:
// the row then shows the video's state as it stands.
constexpr int64_t kFavoriteAlreadyInState = 400;
}  // namespace

WQUYTOptionsMenuController::WQUYTOptionsMenuController(pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage)
    : WQUYTVideoMenuController(std::move(asset), std::move(blurImage)) {
    // The block holds the menu weakly. A strong reference would keep the menu alive for as long as
    // the observer is registered, and the observer is removed only in the destructor.
    pf::Weak<WQUYTOptionsMenuController> weak(this);
    _ratingObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kYTSubmittedRatingNotification, nullptr, nullptr, [weak](pf::Notification* notification) {
            if (auto menu = weak.strongRef()) menu->_ratingSubmitted(notification);
        });
}

WQUYTOptionsMenuController::~WQUYTOptionsMenuController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_ratingObserver.get());
}

void WQUYTOptionsMenuController::wasExhumed() {
    // Also clears a favourite row's spinner after a failed request: that path pushes an alert
    // without reloading, so the row is redrawn when the alert goes away.
    WQUYTVideoMenuController::wasExhumed();
    reloadList();
}

void WQUYTOptionsMenuController::_ratingSubmitted(pf::Notification*) {
    // The rating menu posts the notification after a failed request too, so this marks the attempt
    // as ended, not the rating as accepted.
    _rated = true;
    reloadList();
}

std::optional<pf::Ref<GXControl>> WQUYTOptionsMenuController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    switch (path.row()) {
    case 0:
        item->setText(GXLocalizedString(_rated ? "YTOptionsRatingSent" : "YTOptionsRateThisVideo"));
        if (!_rated) item->addAccessoryOfType(kWQUYTAccessoryMenuArrow);
        break;
    case 1:
        item->setText(GXLocalizedString(asset()->isFavorite() ? "YTOptionsRemoveFromFavorites"
                                                              : "YTOptionsSaveToFavorites"));
        item->removeAccessoryOfType(kWQUYTAccessorySpinner);
        break;
    case 2:
        item->setText(GXLocalizedString(_flagged ? "YTOptionsFlagSent" : "YTOptionsFlagAsInappropriate"));
        break;
    default:
        return std::nullopt;
    }
    return pf::Ref<GXControl>(item);
}

bool WQUYTOptionsMenuController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    switch (path->row()) {
    case 0:
        if (_rated) {
            GXSoundHandler::playSound(kLimitSound);
        } else if (GXControllerStack* controllerStack = stack()) {
            controllerStack->pushController(pf::make<WQUYTRateMenuController>(asset(), menuView()->backgroundImage()));
        }
        return true;
    case 1: {
        // The row may have no visible control, in which case the request goes out without a
        // spinner.
        if (auto* row = dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*path)))
            row->addAccessoryOfType(kWQUYTAccessorySpinner);
        pf::Ref<WQUYTDocument> document;
        // The favourite mark as it stands at the press decides between adding and removing.
        if (asset()->isFavorite())
            document = pf::make<WQUYTRemoveFavoriteDocument>(asset());
        else
            document = pf::make<WQUYTMarkFavoriteDocument>(asset());
        documentLoader()->loadDocument(document);
        return true;
    }
    case 2:
        if (_flagged) {
            GXSoundHandler::playSound(kLimitSound);
        } else {
            // Whether the service took the flag is not looked at.
            documentLoader()->loadDocument(pf::make<WQUYTFlagInappropriateDocument>(asset()));
            // Set without waiting for the answer, so a second press sounds the limit even while
            // the request is running.
            _flagged = true;
            reloadList();
        }
        return true;
    default:
        return false;
    }
}

void WQUYTOptionsMenuController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    bool saving = dynamic_cast<WQUYTMarkFavoriteDocument*>(document) != nullptr;
    // Answers to flag requests end here, errors included; only the two favourite documents go on.
    if (!saving && !dynamic_cast<WQUYTRemoveFavoriteDocument*>(document)) return;
    const pf::Ref<pf::Error>& error = document->error();
    if (!error || error->code() == kFavoriteAlreadyInState) {
        reloadList();
        return;
    }
    // A late failure puts no alert over another screen that has come to stand above this menu.
    if (!topOfStack()) return;
    stack()->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
        2, std::nullopt, GXLocalizedString(saving ? "YTOptionsSaveToFavorites" : "YTOptionsRemoveFromFavorites"),
        GXLocalizedString("YTServerError")));
}
