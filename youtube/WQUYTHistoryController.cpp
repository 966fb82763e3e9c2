/*
 * Shows the played videos of the current account below a row that clears them. The first push
 * takes the stored identifiers, fetches their videos in one document and builds the list from the
 * answer; a delayed prompt covers a slow load. The optional list of assets is the central state:
 * unset means not yet known, empty means known to have no videos. Playing a video or clearing the
 * history edits that list in place and refills the sections.
 */
#include "youtube/WQUYTHistoryController.h"

#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

#include <algorithm>
#include <map>

WQUYTHistoryController::WQUYTHistoryController(pf::Ref<WQUYTHistoryManager> historyManager)
    : _historyManager(std::move(historyManager)) {
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    std::optional<std::string> account = YTAccountManager::currentAccountName();
    // The identifier includes the account, so the screens of two accounts are told apart.
    setIdentifier(account ? "yt-history/" + *account : "yt-history");
    // The notification centre holds the block, so a strong reference would keep the screen alive
    // until the observer is removed, which happens only in its destructor.
    pf::Weak<WQUYTHistoryController> weak(this);
    _playedObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        WQUYTVideoWasPlayedNotification, nullptr, nullptr, [weak](pf::Notification* notification) {
            if (auto screen = weak.strongRef()) screen->_assetWasPlayedNotification(notification);
        });
}

WQUYTHistoryController::~WQUYTHistoryController() {
    // The token returned at registration is what has to be removed, as the block was registered
    // and not this object.
    pf::NotificationCenter::defaultCenter()->removeObserver(_playedObserver.get());
    if (_waitPromptTimer) _waitPromptTimer->invalidate();
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

void WQUYTHistoryController::wasPushed() {
    GXViewController::wasPushed();
    // Once the list is known, even as empty, a later push does not fetch it again.
    if (_assets) return;
    std::vector<std::string> history = _historyManager->historyForCurrentAccount();
    if (history.empty()) {
        // Makes the list known but empty, so the screen comes up at once with only the clear row
        // and no request is sent.
        _assets.emplace();
        _setupView();
        return;
    }
    // After an earlier push whose load has not ended, this leaves just one request running.
    _documentLoader->cancelAllDocuments();
    _documentLoader->loadDocument(WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs(history)->videosDocument());
    // Held weakly: a screen popped meanwhile is not kept for its prompt.
    pf::Weak<WQUYTHistoryController> weak(this);
    if (_waitPromptTimer) _waitPromptTimer->invalidate();
    _waitPromptTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kWaitPromptDelay, false, [weak](pf::Timer*) {
            if (auto screen = weak.strongRef()) screen->_showWaitPromptUnlessLoaded();
        });
}

void WQUYTHistoryController::_showWaitPromptUnlessLoaded() {
    _waitPromptTimer = nullptr;
    // A view that is already there, such as the alert of a failed load, stays up while the new
    // load runs.
    if (!view()) setView(pf::make<GXWaitPromptControl>());
}

void WQUYTHistoryController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    auto* videos = dynamic_cast<WQUYTVideosDocument*>(document);
    if (!videos) return;
    // Stopped for success and failure alike, before any view is set, as the prompt has no use once
    // the answer is in.
    if (_waitPromptTimer) _waitPromptTimer->invalidate();
    _waitPromptTimer = nullptr;
    if (videos->error()) {
        // The assets stay unknown, so the next push asks again; the stored history is kept.
        setView(GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
            2, std::nullopt, GXLocalizedStringManager::gexloLocalizedStringForKeyInFile("300", "GXErrorFailureReasons"),
            GXLocalizedString("YTServerError")));
        return;
    }
    // Indexed by identifier because the rows follow the order of the request, not that of the
    // answer. If an identifier comes twice, the first video is kept.
    std::map<std::string, pf::Ref<WQUYTMediaAsset>> byID;
    for (const auto& video : videos->videos())
        if (std::optional<std::string> id = video->assetID()) byID.emplace(*id, video);
    std::vector<pf::Ref<WQUYTMediaAsset>> found;
    std::vector<std::string> missing;
    auto* spec = dynamic_cast<WQUYTVideoFetchDocumentSpec*>(videos->spec().get());
    // For a request of A, B, C answered with C and A, the rows become A, C and B is missing. If
    // the spec is of another kind the loop has nothing to go through, so no identifier counts as
    // missing and the stored history stays untouched.
    for (const std::string& id : spec ? spec->assetIDs() : std::vector<std::string>()) {
        auto video = byID.find(id);
        if (video == byID.end())
            missing.push_back(id);
        else
            found.push_back(video->second);
    }
    // Identifiers the service no longer answers for are dropped from the stored history, so the
    // next load does not ask for them. This is reached only without an error, so a failed request
    // removes nothing.
    if (!missing.empty()) _historyManager->removeAssetsFromHistoryForCurrentAccoutWithIDs(missing);
    // Has to be set before _setupView, which fills the sections from it.
    _assets = std::move(found);
    _setupView();
}

void WQUYTHistoryController::_setupView() {
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, GXLocalizedString("YTMenuHistory"));
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->setListHeader(header);
    _mediaMenuView->setHeaderSpaceAbove(0);
    _mediaMenuView->setHeaderSpaceBelow(0);
    pf::Ref<GXControllerStack> controllerStack(stack());
    pf::Ref<GXListView> list(_mediaMenuView->list());
    _listDataSourceAspect = pf::make<WQUYTListDataSourceAspect>(list, controllerStack);
    _listDataSourceAspect->setDefaultPreviewControl(ytLogoPreviewController());
    pf::Weak<GXMediaMenuView> menuView(_mediaMenuView);
    _listDataSourceAspect->setPreviewSetting([menuView](const pf::Ref<GXControl>& preview) {
        if (auto view = menuView.strongRef()) view->setPreview(preview);
    });
    // The screen owns both handlers; the closure below takes them weakly, so it does not extend
    // their lives.
    _clearHandler = pf::make<WQUYTHistoryControllerSectionHandler>(this);
    _videoHandler = WQUYTMakeVideoSectionHandler(_listDataSourceAspect, controllerStack);
    pf::Weak<WQUYTHistoryControllerSectionHandler> clear(_clearHandler);
    pf::IWeak<WQUYTListSectionHandling> videos(_videoHandler);
    // The section numbers must match the order in which _sections returns them: 0 is the clear
    // row, 1 the videos.
    _listDataSourceAspect->setSectionHandlerSelecting([clear, videos](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
        if (section == 0) return pf::IRef<WQUYTListSectionHandling>(clear.strongRef());
        if (section == 1) return videos.strongRef();
        return nullptr;
    });
    if (controllerStack)
        if (std::optional<std::string> path = controllerStack->stackPathForController(*this)) list->setIdentifier(*path);
    // Filled only now, as the aspect needs its handlers in place to make rows, and before the view
    // is shown.
    _reloadList(*list);
    setView(_mediaMenuView);
}

std::vector<pf::Ref<WQUYTListSection>> WQUYTHistoryController::_sections() const {
    std::vector<pf::Ref<pf::Object>> assets;
    if (_assets)
        for (const auto& video : *_assets) assets.emplace_back(video);
    auto videos = pf::make<WQUYTAssetsListSection>();
    videos->setShouldDisplaySectionDivderHint(true);
    int32_t count = int32_t(assets.size());
    // Count and total are the same number, because all the videos are held already and no further
    // page is to come.
    videos->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
        WQUYTAssetsInfoTypeVideos, std::move(assets), count, count, std::nullopt));
    return {pf::make<WQUYTCustomListSection>(1), videos};
}

void WQUYTHistoryController::_reloadList(GXListView& list) {
    if (!_listDataSourceAspect) return;
    _listDataSourceAspect->setSections(_sections());
    // Puts the selection on the newest video instead of the clear row above it. With no videos
    // there is no such row, so nothing is selected.
    if (_assets && !_assets->empty()) list.selectRowAtIndexPath(*pf::IndexPath::make(1, 0));
}

void WQUYTHistoryController::_clearHistory() {
    if (!_assets) return;
    _historyManager->clearAssetHistoryForCurrentAccount();
    // Cleared and not reset: the list stays known, so the next push does not load it again.
    _assets->clear();
    if (_mediaMenuView) _reloadList(*_mediaMenuView->list());
}

void WQUYTHistoryController::_assetWasPlayedNotification(pf::Notification* notification) {
    // Before the first load has ended there is no list to put the video into.
    if (!_assets) return;
    auto played = pf::dynamicCast<WQUYTMediaAsset>(pf::Ref<pf::Object>(notification->object()));
    if (!played) return;
    std::optional<std::string> id = played->assetID();
    // Taking out the earlier entry first keeps a replayed video from appearing twice: with A, B, C
    // in the list, playing B gives B, A, C.
    std::erase_if(*_assets, [&](const pf::Ref<WQUYTMediaAsset>& video) { return video->assetID() == id; });
    _assets->insert(_assets->begin(), played);
    // A negative size counts as 0; cast directly to size_t it would become a huge limit. With a
    // limit of 2, the list B, A, C is cut to B, A, so the oldest entries go first.
    size_t limit = size_t(std::max<int64_t>(0, WQUYTHistoryManager::historySize()));
    if (_assets->size() > limit) _assets->resize(limit);
    if (_mediaMenuView) _reloadList(*_mediaMenuView->list());
}

pf::Ref<GXControl> WQUYTHistoryControllerSectionHandler::itemForIndex(const pf::IndexPath&) {
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    // The name is read each time the row is made, so the text follows the account signed in at
    // that moment.
    if (std::optional<std::string> account = YTAccountManager::currentAccountName())
        item->setText(pf::format(GXLocalizedString("YTClearHistoryForUserFormat"), *account));
    else
        item->setText(GXLocalizedString("YTClearHistory"));
    return item;
}

bool WQUYTHistoryControllerSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath&, int32_t, bool*) {
    // The handler holds its screen weakly, as the screen owns the handler; if the screen is gone,
    // the selection still counts as handled.
    if (auto screen = _historyController.strongRef()) screen->_clearHistory();
    return true;
}
