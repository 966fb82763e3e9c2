/*
 * Runs a paged feed screen between a list aspect, which asks for pages, and a document loader,
 * which fetches them. The first push builds the aspect, its handler and its one section, then
 * shows the page handed in or asks for the first one. Each answer goes back to the aspect as a
 * page or a failure, and the view is installed at that point if it was not before. Subclass hooks
 * supply the documents and turn them into pages.
 */
#include "youtube/WQUYTFeedSubMenuController.h"

#include "platform/services/KRXImage.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTPageLoading.h"

WQUYTFeedSubMenuController::WQUYTFeedSubMenuController(pf::Ref<pf::Object> spec,
                                                       const std::optional<std::string>& identifier,
                                                       pf::Ref<GXControl> listHeader)
    : _spec(std::move(spec)) {
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    setIdentifier(identifier.value_or(""));
    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->setListHeader(std::move(listHeader));
    _mediaMenuView->setHeaderSpaceAbove(0);
    _mediaMenuView->setHeaderSpaceBelow(0);
}

WQUYTFeedSubMenuController::~WQUYTFeedSubMenuController() {
    // The subclass part is already destroyed here, so no answer may reach this object any more.
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

pf::Ref<GXControl> WQUYTFeedSubMenuController::channelHeader(const std::optional<std::string>& title) {
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, title);
    return header;
}

WQUYTAssetsListSection* WQUYTFeedSubMenuController::section() const {
    // Null before the first push, when there is no aspect yet; callers have to check.
    if (!_listDataSourceAspect || _listDataSourceAspect->sections().empty()) return nullptr;
    return dynamic_cast<WQUYTAssetsListSection*>(_listDataSourceAspect->sections().front().get());
}

void WQUYTFeedSubMenuController::setSectionWithPage(pf::Ref<WQUYTAssetsInfo> page) {
    auto section = pf::make<WQUYTAssetsListSection>();
    section->setAssetsInfo(std::move(page));
    section->setRequestsPageLoad(true);
    section->setResources(_spec);
    // The subclass adjusts the section before the list gets to see it.
    configureSection(*section);
    _listDataSourceAspect->setSections({section});
}

void WQUYTFeedSubMenuController::installView() {
    if (view() != _mediaMenuView.get()) setView(_mediaMenuView);
}

void WQUYTFeedSubMenuController::wasPushed() {
    GXViewController::wasPushed();
    // The aspect is made once; a later push keeps the list with the pages it has loaded.
    if (_listDataSourceAspect) return;
    pf::Ref<GXControllerStack> controllerStack(stack());
    pf::Ref<GXListView> list(_mediaMenuView->list());
    _listDataSourceAspect = pf::make<WQUYTListDataSourceAspect>(list, controllerStack);
    _listDataSourceAspect->setDelegate(pf::IWeak<WQUYTListDataSourceAspectDelegate>(this));
    _listDataSourceAspect->setDefaultPreviewControl(ytLogoPreviewController());
    // The preview closure is held by the aspect, which this screen owns, so it takes the menu view
    // weakly and does nothing once that view is gone.
    pf::Weak<GXMediaMenuView> menuView(_mediaMenuView);
    _listDataSourceAspect->setPreviewSetting([menuView](const pf::Ref<GXControl>& preview) {
        if (auto view = menuView.strongRef()) view->setPreview(preview);
    });
    // This member is what keeps the handler alive, since the closure below holds it only weakly.
    _sectionHandler = makeSectionHandler();
    pf::IWeak<WQUYTListSectionHandling> handler(_sectionHandler);
    _listDataSourceAspect->setSectionHandlerSelecting(
        [handler](int32_t) -> pf::IRef<WQUYTListSectionHandling> { return handler.strongRef(); });
    if (controllerStack)
        if (std::optional<std::string> path = controllerStack->stackPathForController(*this)) list->setIdentifier(*path);
    pf::Ref<WQUYTAssetsInfo> page = firstPage();
    // Set even when the page is null: the load request below needs section 0 to exist, and a
    // section without a page makes the first request start at 1.
    setSectionWithPage(page);
    if (page) {
        installView();
        didInstallFirstPage();
    } else {
        // No view is installed yet; that waits for the answer, whether page or error.
        _listDataSourceAspect->loadMoreItemsForSection(0);
    }
}

bool WQUYTFeedSubMenuController::listDataSourceAspectLoadMoreItemsForSectionCount(WQUYTListDataSourceAspect&,
                                                                                   int32_t, int32_t count) {
    // One page request runs at a time: a new one replaces the one in flight, whose answer then
    // never arrives.
    _documentLoader->cancelAllDocuments();
    WQUYTAssetsListSection* shown = section();
    const WQUYTAssetsInfo* info = shown ? shown->assetsInfo().get() : nullptr;
    // The results asked for so far, not the videos held: filtered pages must not overlap.
    uint32_t startIndex = info ? uint32_t(info->count()) + 1 : 1;
    // If the info's count is 20, the next page starts at 21, even if filtering left only 17 videos
    // to show.
    pf::Ref<WQUYTDocument> document = pageDocument(startIndex, uint32_t(count));
    // The stamp travels with the document and is read back when the answer comes, so the aspect
    // gets the one that belongs to this request.
    WQUYTStampPageDocument(*document, info);
    _documentLoader->loadDocument(document);
    return true;
}

void WQUYTFeedSubMenuController::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    // The subclass can turn away documents that are not its own or no longer wanted; these leave
    // both list and view as they are.
    if (!document || !acceptsDocument(*document) || !_listDataSourceAspect) return;
    std::optional<pf::Date> timeStamp = WQUYTPageTimeStamp(*document);
    if (document->error()) {
        _listDataSourceAspect->moreAssetsFailedForSectionTimeStamp(document->error().get(), 0, timeStamp);
    } else {
        pf::Ref<WQUYTAssetsInfo> info = infoFromDocument(*document, timeStamp);
        _listDataSourceAspect->moreAssetsAvailableForSection(info, 0);
        didLoadPage(info);
    }
    // Reached after a failure too, as the list is what shows the error. With the view already in
    // place it does nothing.
    installView();
}
