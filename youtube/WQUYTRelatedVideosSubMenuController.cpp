/*
 * Builds the menu for a played video: a section of commands above a section of videos, either
 * related ones or those by the same author. Pushing it creates the data source aspect and the two
 * section handlers, then requests the first page of both lists. The answers are kept in two assets
 * infos, and setSections() rebuilds the whole screen from them and from which list is being shown.
 * Command presses come back through the custom handler. The player is told to abandon playback
 * when the menu is popped, unless a command has arranged for it to continue.
 */
#include "youtube/WQUYTRelatedVideosSubMenuController.h"

#include "platform/base/Format.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTOptionsMenuController.h"
#include "youtube/WQUYTPageLoading.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

namespace {
constexpr uint32_t kFirstPageCount = 20;

}  // namespace

WQUYTRelatedVideosSubMenuController::WQUYTRelatedVideosSubMenuController(
    pf::Ref<WQUYTMediaAsset> asset, pf::Ref<KRXImage> blurImage, pf::IRef<WQUYTPlayerControlling> playerController)
    : _playedAsset(std::move(asset)), _playerController(std::move(playerController)) {
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    setIdentifier("yt-related");
    auto header = pf::make<GXHeaderControl>();
    std::optional<std::string> title = _playedAsset->title();
    ytSetupListHeader(*header, title ? *title : GXLocalizedString("YTRelatedVideos"));
    _menuView = pf::make<WQUYTCenteredMenuView>();
    _menuView->setListHeader(header);
    _menuView->setBackgroundImage(std::move(blurImage));
    setView(_menuView);
    setDepthLimited(true);
    setDepthLimitLabel(kYTRelatedVideosDepthLimitLabel);
    setMaxDepthLimit(kMaxDepth);
}

WQUYTRelatedVideosSubMenuController::~WQUYTRelatedVideosSubMenuController() {
    // The delegate goes first, so that cancelling cannot call back into a menu that is being
    // destroyed.
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

void WQUYTRelatedVideosSubMenuController::wasPushed() {
    GXViewController::wasPushed();
    // The aspect marks the set-up as done: a repeated push neither rebuilds the handlers nor
    // requests the first pages again.
    if (_listDataSourceAspect) return;
    pf::Ref<GXControllerStack> controllerStack(stack());
    _listDataSourceAspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(_menuView->list()), controllerStack);
    _listDataSourceAspect->setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate>(this));
    _customHandler = pf::make<WQUYTRelatedVideosControllerSectionHandler>(this);
    _videoHandler = WQUYTMakeVideoSectionHandler(_listDataSourceAspect, controllerStack);
    // The aspect keeps the selector, so it captures the handlers weakly and leaves their lifetime
    // to this menu. The section numbers tested here must match the order in which _sections()
    // returns them.
    pf::Weak<WQUYTRelatedVideosControllerSectionHandler> custom(_customHandler);
    pf::IWeak<WQUYTListSectionHandling> videos(_videoHandler);
    _listDataSourceAspect->setSectionHandlerSelecting([custom, videos](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
        if (section == 0) return pf::IRef<WQUYTListSectionHandling>(custom.strongRef());
        if (section == 1) return videos.strongRef();
        return nullptr;
    });
    // Called before any answer is in, so the commands can be used while the video section still
    // has no assets info.
    setSections();
    // Both lists are requested up front, because the command that swaps them is offered only once
    // both have an info. These requests are not stamped, unlike those for further pages.
    for (pf::Ref<WQUYTVideosDocumentSpec> spec :
         {WQUYTVideosDocumentSpec::relatedDocumentSpecWithAsset(_playedAsset),
          WQUYTVideosDocumentSpec::byAuthorDocumentSpecWithAuthorName(_playedAsset->authorName().value_or(""))}) {
        pf::Ref<WQUYTVideosDocument> document = spec->videosDocument();
        document->setStartIndex(1);
        document->setCount(kFirstPageCount);
        _documentLoader->loadDocument(document);
    }
}

void WQUYTRelatedVideosSubMenuController::wasPopped() {
    GXViewController::wasPopped();
    // Covers every way out that leaves the flag unset, not just the Menu button.
    if (!_continuePlaybackOnPop && _playerController) _playerController->abandonYTPlayback();
}

void WQUYTRelatedVideosSubMenuController::wasExhumed() {
    GXViewController::wasExhumed();
    // The command rows depend on the stack and on the player, and either may have changed while
    // another screen was on top.
    if (_listDataSourceAspect) setSections();
}

bool WQUYTRelatedVideosSubMenuController::isSearchScreenBuried() const {
    GXControllerStack* controllerStack = stack();
    return controllerStack && !controllerStack->controllersLabeled(kYTSearchMenuLabel).empty();
}

int32_t WQUYTRelatedVideosSubMenuController::normalizedRow(int32_t row) const {
    // Maps a shown row to a fixed command number: 0 resume or play again, 1 return to search, 2
    // options, 3 swap lists. Without a search screen below, command 1 is left out and later rows
    // move up by one, so rows 0, 1, 2 mean commands 0, 2, 3.
    return row == 0 || isSearchScreenBuried() ? row : row + 1;
}

pf::Ref<pf::Object> WQUYTRelatedVideosSubMenuController::shownSpec() const {
    if (_showingMoreFromAuthor)
        return WQUYTVideosDocumentSpec::byAuthorDocumentSpecWithAuthorName(_playedAsset->authorName().value_or(""));
    return WQUYTVideosDocumentSpec::relatedDocumentSpecWithAsset(_playedAsset);
}

std::vector<pf::Ref<WQUYTListSection>> WQUYTRelatedVideosSubMenuController::_sections() const {
    // Must agree with normalizedRow(). Two commands are constant; the return to search and the
    // swap add one each. With both infos in and no search screen, the count is 3 and the last row,
    // 2, maps to command 3.
    uint32_t commands = 2 + (isSearchScreenBuried() ? 1 : 0) + (_relatedAssetsInfo && _authorAssetsInfo ? 1 : 0);
    auto videos = pf::make<WQUYTAssetsListSection>();
    // Null until the shown list's first answer has been stored.
    videos->setAssetsInfo(_showingMoreFromAuthor ? _authorAssetsInfo : _relatedAssetsInfo);
    videos->setRequestsPageLoad(true);
    videos->setResources(shownSpec());
    videos->setShouldDisplaySectionDivderHint(true);
    return {pf::make<WQUYTCustomListSection>(commands), videos};
}

void WQUYTRelatedVideosSubMenuController::setSections() { _listDataSourceAspect->setSections(_sections()); }

pf::Ref<GXControl> WQUYTRelatedVideosSubMenuController::_itemForIndex(const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    switch (normalizedRow(path.row())) {
    case 0:
        item->setText(GXLocalizedString(_playerController && _playerController->canResumePlayback() ? "YTResume"
                                                                                                     : "YTPlayAgain"));
        break;
    case 1:
        item->setText(GXLocalizedString("YTReturnToSearch"));
        break;
    case 2:
        item->setText(GXLocalizedString("YTOptions"));
        item->addAccessoryOfType(kWQUYTAccessoryMenuArrow);
        break;
    case 3:
        item->setText(_showingMoreFromAuthor ? GXLocalizedString("YTShowRelatedVideos")
                                             : pf::format(GXLocalizedString("YTShowMoreFromThisUserFormat"),
                                                          _playedAsset->authorName().value_or("")));
        break;
    default:
        break;
    }
    return item;
}

bool WQUYTRelatedVideosSubMenuController::_itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t,
                                                                         bool*) {
    switch (normalizedRow(path.row())) {
    case 0:
        // Asked anew at the press, so the action follows the player's present state even if the
        // row was drawn earlier with the other text.
        if (_playerController && _playerController->canResumePlayback())
            _resume();
        else
            _playAgain();
        break;
    case 1:
        _returnToSearchMenu();
        break;
    case 2:
        _goToOptionsMenu();
        break;
    case 3:
        _swapVideos();
        break;
    default:
        break;
    }
    return true;
}

void WQUYTRelatedVideosSubMenuController::_resume() {
    if (_playerController) _playerController->resumeYTPlayback();
    // Must be set before the removal below, since wasPopped() reads it to decide whether to
    // abandon playback.
    _continuePlaybackOnPop = true;
    if (GXControllerStack* controllerStack = stack()) controllerStack->removeController(pf::Ref<GXController>(this));
}

void WQUYTRelatedVideosSubMenuController::_playAgain() {
    if (_playerController) _playerController->playYTAssetAgain(_playedAsset);
    // Set ahead of the removal for the same reason as in _resume(); otherwise the playback just
    // started would be abandoned.
    _continuePlaybackOnPop = true;
    if (GXControllerStack* controllerStack = stack()) controllerStack->removeController(pf::Ref<GXController>(this));
}

void WQUYTRelatedVideosSubMenuController::_returnToSearchMenu() {
    // The test also proves that stack() is not null. The continue flag stays unset, so being
    // popped on the way to the search screen ends the playback.
    if (isSearchScreenBuried()) stack()->popToControllerWithLabel(kYTSearchMenuLabel);
}

void WQUYTRelatedVideosSubMenuController::_goToOptionsMenu() {
    if (GXControllerStack* controllerStack = stack())
        controllerStack->pushController(pf::make<WQUYTOptionsMenuController>(_playedAsset, _menuView->backgroundImage()));
}

void WQUYTRelatedVideosSubMenuController::_swapVideos() {
    // Needs no request: the row for this exists only when both infos are present, so the other
    // list can be shown at once.
    _showingMoreFromAuthor = !_showingMoreFromAuthor;
    setSections();
}

bool WQUYTRelatedVideosSubMenuController::listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect&,
                                                                                          int32_t, int32_t count) {
    // Whatever the loader still has running is dropped before the new page is requested.
    _documentLoader->cancelAllDocuments();
    auto spec = pf::dynamicCast<WQUYTVideosDocumentSpec>(shownSpec());
    pf::Ref<WQUYTVideosDocument> document = spec->videosDocument();
    // Start indexes count from 1: with 20 results asked for so far the next page starts at 21, and
    // without an info it starts at 1.
    const WQUYTAssetsInfo* info = _showingMoreFromAuthor ? _authorAssetsInfo.get() : _relatedAssetsInfo.get();
    // The results asked for so far, as every paged list counts them, so filtered pages do not overlap.
    document->setStartIndex(info ? uint32_t(info->count()) + 1 : 1);
    document->setCount(uint32_t(count));
    WQUYTStampPageDocument(*document, info);
    _documentLoader->loadDocument(document);
    return true;
}

void WQUYTRelatedVideosSubMenuController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    auto* videos = dynamic_cast<WQUYTVideosDocument*>(document);
    if (!videos || !_listDataSourceAspect) return;
    // The document's own spec tells which list an answer belongs to; the shown list may have been
    // swapped since the request.
    bool byAuthor = videos->spec()->type() == WQUYTFeedTypeByAuthor;
    std::optional<pf::Date> timeStamp = WQUYTPageTimeStamp(*videos);
    if (videos->error()) {
        _KRXLog(3, "YOUTUBE", "Error while fetching related/author videos: %@", videos->error());
        // An empty info takes the place of a failed first author page. The pair is then complete,
        // and the related videos can appear without waiting for an author list that will not come.
        if (byAuthor && !_authorAssetsInfo) {
            _authorAssetsInfo = WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
                WQUYTAssetsInfoTypeVideos, {}, 0, 0, std::nullopt);
            if (_relatedAssetsInfo) setSections();
        } else if (timeStamp) {
            _listDataSourceAspect->moreAssetsFailedForSectionTimeStamp(videos->error().get(), 1, timeStamp);
        }
        return;
    }
    pf::Ref<WQUYTAssetsInfo> info = WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*videos, timeStamp);
    // The two first pages may arrive in either order. The earlier one is just stored, and the
    // later one triggers the rebuild, which then also includes the swap command. Once a list has
    // its info, a further answer for it is treated as a following page.
    if (!byAuthor && !_relatedAssetsInfo) {
        _relatedAssetsInfo = info;
        if (_authorAssetsInfo) setSections();
    } else if (byAuthor && !_authorAssetsInfo) {
        _authorAssetsInfo = info;
        if (_relatedAssetsInfo) setSections();
    } else {
        _listDataSourceAspect->moreAssetsAvailableForSection(info, 1);
    }
}

pf::Ref<GXControl> WQUYTRelatedVideosControllerSectionHandler::itemForIndex(const pf::IndexPath& path) {
    auto menu = _menu.strongRef();
    // The handler does not keep the menu alive. If the menu is gone, a blank item stands in for
    // the row.
    return menu ? menu->_itemForIndex(path) : pf::Ref<GXControl>(GXMenuItem::control());
}

bool WQUYTRelatedVideosControllerSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath& path,
                                                                                int32_t action, bool* deferred) {
    auto menu = _menu.strongRef();
    // With the menu gone the press still counts as handled, and nothing is deferred.
    return menu ? menu->_itemSelectedAtIndexActionDefer(path, action, deferred) : true;
}
