/*
 * Runs the channel's search and feeds two lists, videos in section 0 and playlists in section 1. A
 * typed term goes to a results loader, whose notification brings back both first pages; these
 * become the sections of the list aspect. Later pages take another path: the aspect asks for more,
 * this screen's document loader fetches one list's page, and the answer is routed by the section
 * number stored on the document. The aspect exists only once the screen has been pushed, so the
 * methods that use it check for it first.
 */
#include "youtube/WQUYTSearchController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/widgets/KRXSearchView.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTPageLoading.h"
#include "youtube/WQUYTRelatedVideosSubMenuController.h"
#include "youtube/WQUYTSearchResultsLoader.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

namespace {
constexpr const char* kSearchBehavior = "search";

pf::Ref<WQUYTAssetsInfo> resultOf(const pf::Value& results, const char* key) {
    return pf::dynamicCast<WQUYTAssetsInfo>(results[key].objectValue());
}
}  // namespace

WQUYTSearchController::WQUYTSearchController() : KRXSearchViewController(true) {
    addLabel(kYTSearchMenuLabel);
    searchView()->setPreviewEnabled(true);
    // This loader fetches follow-on pages. First pages come from the separate loader made for each
    // search in _search.
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, GXLocalizedString("Search"));
    searchView()->setListHeader(header);
    searchView()->setHeaderSpaceAbove(0);
    searchView()->setHeaderSpaceBelow(0);
    GXTextEntryControl* editor = searchView()->editor();
    editor->setTextEntryHistoryClientTextEntryBehavior(std::string(YTTextHistoryClient), std::string(kSearchBehavior));
    editor->displayTextEntryHistoryForClientsTextEntryBehaviors({YTTextHistoryClient}, {kSearchBehavior});
}

WQUYTSearchController::~WQUYTSearchController() {
    if (_resultsObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_resultsObserver.get());
    // The delegate goes before the cancel, so nothing the loader does while cancelling can call
    // back into a screen that is being destroyed.
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

void WQUYTSearchController::wasPushed() {
    KRXSearchViewController::wasPushed();
    // The aspect and the handlers need the controller stack, so they are built on being pushed and
    // not in the constructor. A further push finds them in place and keeps them, along with the
    // sections they show.
    if (_listDataSourceAspect) return;
    pf::Ref<GXControllerStack> controllerStack(stack());
    _listDataSourceAspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(searchView()->list()), controllerStack);
    _listDataSourceAspect->setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate>(this));
    _listDataSourceAspect->setDefaultPreviewControl(ytLogoPreviewController());
    pf::Weak<KRXSearchView> view(searchView());
    _listDataSourceAspect->setPreviewSetting([view](const pf::Ref<GXControl>& preview) {
        if (auto shown = view.strongRef()) shown->setPreview(preview);
    });
    _videoHandler = WQUYTMakeVideoSectionHandler(_listDataSourceAspect, controllerStack);
    _playlistHandler = pf::make<WQUYTCollectionListSectionHandler>(_listDataSourceAspect, controllerStack);
    // The aspect stores this selector, and both handlers were given the aspect. Weak references
    // keep the selector from owning the handlers; the fields of this screen do that.
    pf::IWeak<WQUYTListSectionHandling> videos(_videoHandler);
    pf::Weak<WQUYTCollectionListSectionHandler> playlists(_playlistHandler);
    _listDataSourceAspect->setSectionHandlerSelecting([videos, playlists](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
        if (section == 0) return videos.strongRef();
        if (section == 1) return pf::IRef<WQUYTListSectionHandling>(playlists.strongRef());
        return nullptr;
    });
}

bool WQUYTSearchController::_search(const std::string& text) {
    // Cancelling comes before the empty check, so clearing the text also drops the search still
    // running. The result false then says that no search was started.
    _cancelPreviousSearch();
    if (text.empty()) return false;
    _searchResultsLoader = pf::make<WQUYTSearchResultsLoader>();
    pf::Weak<WQUYTSearchController> weak(this);
    // The observer is in place before loading starts, so a quick answer is not missed. Naming the
    // loader as the object filters out notifications posted by any other loader.
    _resultsObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        WQUYTSearchResultsDidLoadNotification, _searchResultsLoader.get(), nullptr, [weak](pf::Notification* notification) {
            if (auto screen = weak.strongRef()) screen->_searchResultsDidLoad(notification);
        });
    _searchResultsLoader->loadResultsForSearchTerm(text);
    return true;
}

void WQUYTSearchController::_cancelPreviousSearch() {
    if (_resultsObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_resultsObserver.get());
    _resultsObserver = nullptr;
    _searchResultsLoader = nullptr;
}

void WQUYTSearchController::_searchResultsDidLoad(pf::Notification*) {
    // Cancelling clears _searchResultsLoader, so this local reference is what keeps the results
    // and the term readable for the call that follows. The observer is gone by then, which makes
    // each search deliver once.
    pf::Ref<WQUYTSearchResultsLoader> loader = _searchResultsLoader;
    _cancelPreviousSearch();
    if (loader) _setResultsForSearch(loader->results(), loader->searchTerm());
}

void WQUYTSearchController::_updateSearchResultsSearchString(const pf::Value& results, const std::string& text) {
    if (!_listDataSourceAspect) return;
    auto videos = pf::make<WQUYTAssetsListSection>();
    videos->setRequestsPageLoad(true);
    // The result keys are the section numbers as text: "0" for the videos and "1" for the
    // playlists. The order given to setSections has to match them, as well as the handler selector
    // and the paging code.
    videos->setAssetsInfo(resultOf(results, "0"));
    videos->setResources(WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm(text));
    auto playlists = pf::make<WQUYTAssetsListSection>();
    playlists->setShouldDisplaySectionDivderHint(true);
    playlists->setRequestsPageLoad(true);
    playlists->setResources(WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm(text));
    playlists->setAssetsInfo(resultOf(results, "1"));
    _listDataSourceAspect->setSections({videos, playlists});
}

bool WQUYTSearchController::listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect& aspect,
                                                                            int32_t section, int32_t count) {
    const std::optional<std::string>& term = latestSearchStringWithResults();
    // False means that no page was requested: there is no term with results yet, or the section is
    // not one of the two lists now shown.
    if (!term || section < 0 || section > 1 || size_t(section) >= aspect.sections().size()) return false;
    auto* shown = dynamic_cast<WQUYTAssetsListSection*>(aspect.sections()[size_t(section)].get());
    const WQUYTAssetsInfo* info = shown ? shown->assetsInfo().get() : nullptr;
    // The results asked for so far, so filtered pages do not overlap.
    uint32_t startIndex = info ? uint32_t(info->count()) + 1 : 1;
    pf::Ref<WQUYTDocument> document;
    if (section == 0) {
        auto videos = WQUYTVideosDocumentSpec::videoSearchDocumentSpecWithSearchTerm(*term)->videosDocument();
        videos->setStartIndex(startIndex);
        videos->setCount(uint32_t(count));
        document = videos;
    } else {
        auto playlists = WQUYTCollectionsDocumentSpec::playlistSearchDocumentSpecWithSearchTerm(*term)->collectionsDocument();
        playlists->setStartIndex(startIndex);
        playlists->setCount(uint32_t(count));
        document = playlists;
    }
    // Both lists share one loader and their pages may arrive in either order, so the document
    // carries the number of its section.
    document->setMetadataForKey(pf::Value(int64_t(section)), "SectionIndex");
    // Paging is one-based: a count() of 10 gives a start index of 11, and a section without a page
    // yet starts at 1. The stamp is made from the same info, which may be null here.
    WQUYTStampPageDocument(*document, info);
    // Each list may have a page in flight: nothing else is cancelled.
    _documentLoader->loadDocument(document);
    return true;
}

void WQUYTSearchController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    pf::Value section = document->metadataForKey("SectionIndex");
    // A document without an integer section number cannot be matched to a list and is dropped.
    if (!section.isInteger() || !_listDataSourceAspect) return;
    int32_t index = int32_t(section.intValue());
    // The time stamp travels back to the aspect with the page or with the error, so both outcomes
    // can be tied to the list contents they were requested for.
    std::optional<pf::Date> timeStamp = WQUYTPageTimeStamp(*document);
    if (document->error()) {
        _listDataSourceAspect->moreAssetsFailedForSectionTimeStamp(document->error().get(), index, timeStamp);
        return;
    }
    pf::Ref<WQUYTAssetsInfo> info;
    if (auto* videos = dynamic_cast<WQUYTVideosDocument*>(document))
        info = WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*videos, timeStamp);
    else if (auto* collections = dynamic_cast<WQUYTCollectionsDocument*>(document))
        info = WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(*collections, timeStamp);
    if (info) _listDataSourceAspect->moreAssetsAvailableForSection(info, index);
}

void WQUYTSearchController::searchViewFocusDidChangeToControl(KRXSearchView& view, int32_t control) {
    // Back on the keyboard, a feed row waiting to open stops waiting.
    if (control == KRXSearchView::kEditorControl && _listDataSourceAspect) _listDataSourceAspect->discardPendingAction();
    KRXSearchViewController::searchViewFocusDidChangeToControl(view, control);
}
