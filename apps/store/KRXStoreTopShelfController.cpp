/*
 * Fills a main menu shelf with posters for the titles of one store page, and shows the product
 * logo until there are some. Being shown, a refresh or the arrival of a bag can start a read on a
 * worker. The worker has only a copy of the category and a weak reference; its result goes back to
 * the main thread, where _titlesRead stores it, updates the view and tells observers. The shelf
 * view then asks for its items, and reports choices, by section and row, the row being an index
 * into the title list.
 */
#include "apps/store/KRXStoreTopShelfController.h"

#include "apps/store/KRXStoreTitlePlayback.h"
#include "channels/script/KRXMerchantAppliance.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/QVURLBag.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

constexpr int32_t kCannotOpenSound = 9;

}  // namespace

KRXStoreTopShelfController::KRXStoreTopShelfController(pf::IRef<GXAppliance> appliance, std::string categoryIdentifier)
    : _appliance(appliance), _categoryIdentifier(std::move(categoryIdentifier)) {
    // The menu shows the shelf before the store's bag has come; a bag that comes later names the page.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &KRXStoreTopShelfController::_bagLoaded,
                                                                          QVURLBagDidLoadNotification, nullptr);
}

// Ends the registration made in the constructor, so that no bag notification reaches a shelf that
// is gone.
KRXStoreTopShelfController::~KRXStoreTopShelfController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXStoreTopShelfController::_bagLoaded(pf::Notification*) {
    // A shelf that already has titles ignores a later bag and keeps them until refresh() is
    // called.
    if (_titles.empty()) refresh();
}

void TVAPPTopShelfController::registerTopShelfControllerClass() {
    KRXMerchantAppliance::registerTopShelfControllerClass(kClassName, [](GXAppliance& appliance) -> pf::Ref<pf::Object> {
        // The counted handle made below needs the pf::Object that carries the count as well as the
        // interface pointer, and the factory is given only the interface. An appliance that is not
        // a pf::Object gets no shelf.
        auto* object = dynamic_cast<pf::Object*>(&appliance);
        if (!object) return nullptr;
        return pf::make<TVAPPTopShelfController>(pf::IRef<GXAppliance>(pf::Ref<pf::Object>(object), &appliance));
    });
}

GXTopShelfView* KRXStoreTopShelfController::mainMenuShelfView() {
    if (!_topShelfView) {
        _topShelfView = pf::make<GXTopShelfView>();
        // Both links back are weak because this controller owns the view; strong ones would form a
        // cycle and neither would be freed.
        _topShelfView->shelf()->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(this));
        _topShelfView->shelf()->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(this));
        // Titles may have been read before the view was first asked for, so its state is set here
        // as well as after a read.
        _configureTopShelfView();
    }
    return _topShelfView.get();
}

void KRXStoreTopShelfController::willBeShown() {
    // A store that had nothing (or was not there) is asked again each time the shelf comes back.
    if (_titles.empty()) refresh();
}

void KRXStoreTopShelfController::refresh() {
    // One read at a time: a call made meanwhile is dropped, not queued. Only _titlesRead clears
    // the flag, so the worker has to post a result even when it has no page to read; otherwise no
    // later read could start.
    if (_reading) return;
    _reading = true;
    // A shelf released during the read is not kept alive by it, and the titles are then dropped.
    pf::Weak<KRXStoreTopShelfController> weak(this);
    const std::string category = _categoryIdentifier;
    GXAsyncTask::taskWithBlock([weak, category] {
        std::vector<KRXVideoStorePage::Title> titles;
        // Without a store, or with a bag that names no page, there is nothing to read and
        // nothing to report: the shelf keeps its logo.
        if (pf::URL url = KRXVideoStorePage::loadedPageURLForCategory(category)) {
            // A page that fails to load leaves the list empty, just like a page without titles, so
            // _titlesRead treats the two alike.
            if (std::optional<pf::Bytes> page = KRXVideoStorePage::loadPage(url))
                titles = KRXVideoStorePage::titlesOfPage(*page, kMostShownTitles);
        }
        pf::RunLoop::performOnMainThread([weak, titles = std::move(titles)]() mutable {
            if (auto self = weak.strongRef()) self->_titlesRead(std::move(titles));
        });
    })->run();
}

void KRXStoreTopShelfController::_titlesRead(std::vector<KRXVideoStorePage::Title> titles) {
    // Cleared and counted before the test for empty, so a read that found nothing still lets the
    // next one start.
    _reading = false;
    ++_completedReads;
    // A read that found nothing keeps what an earlier one showed.
    if (titles.empty()) return;
    // The list is replaced first because the reload and the choice of state both depend on it.
    // Observers are told last, when titles() and the view already agree.
    _titles = std::move(titles);
    if (_topShelfView) _topShelfView->shelf()->reloadData();
    _configureTopShelfView();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreTopShelfTitlesDidChangeNotification, this);
}

void KRXStoreTopShelfController::_configureTopShelfView() {
    if (!_topShelfView) return;
    _topShelfView->setState(_titles.empty() ? GXTopShelfView::kStateProductLogo : GXTopShelfView::kStateShelf);
}

std::optional<double> KRXStoreTopShelfController::horizontalGapForMediaShelf(GXMediaShelfView&) {
    return GXScaleWidthToScreen(35);
}

std::optional<int32_t> KRXStoreTopShelfController::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) {
    return section == 0 ? int32_t(_titles.size()) : 0;
}

std::optional<pf::Ref<GXControl>> KRXStoreTopShelfController::mediaShelfItemAtIndexPath(GXMediaShelfView&,
                                                                                      const pf::IndexPath& path) {
    // With 12 titles, rows 0 to 11 pass and row 12 gets a null control. The negative test comes
    // before the cast to size_t, which would turn -1 into a huge number.
    if (path.section() != 0 || path.row() < 0 || size_t(path.row()) >= _titles.size()) return pf::Ref<GXControl>();
    const KRXVideoStorePage::Title& title = _titles[size_t(path.row())];
    pf::IRef<GXImageProxy> artwork;
    if (title.artwork) artwork = pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(title.artwork));
    pf::Ref<GXPosterControl> poster = GXPosterControl::posterButtonWithImageProxyTitle(artwork, &title.title);
    poster->setReflectionAmount(0.18);
    poster->setTitleVerticalOffset(0.16);
    poster->setShowsPuddleShadow(true);
    return pf::Ref<GXControl>(poster);
}

std::optional<pf::Ref<GXControl>> KRXStoreTopShelfController::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&,
                                                                                             int32_t section) {
    if (section != 0) return pf::Ref<GXControl>();
    // The category's own name, from its appliance's table (Top Movies, Top TV Shows).
    std::string name;
    if (pf::IRef<GXAppliance> owner = appliance()) {
        const pf::Ref<GXApplianceInfo>& info = owner->applianceInfo();
        for (const auto& descriptor : info->applianceCategoryDescriptors().arrayValue()) {
            // Only the descriptor whose identifier equals the shelf's category, such as
            // movies-top, gives the name. Without an owner or a match the name stays empty, and
            // the heading is still made, with no text.
            if (descriptor["identifier"].stringValue() != _categoryIdentifier) continue;
            name = GXLocalizedStringManager::applianceLocalizedStringForKeyInFile(
                "", descriptor["name"].stringValue(), info->localizedStringsFileName());
        }
    }
    auto text = pf::make<GXTextControl>();
    text->setTextWithAttributes(name, GXThemeInfo::sharedTheme()->topShelfSectionTitleAttributes());
    return pf::Ref<GXControl>(text);
}

std::optional<bool> KRXStoreTopShelfController::mediaShelfDidSelectItemAtIndexPath(GXMediaShelfView&,
                                                                                 const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || size_t(path.row()) >= _titles.size()) return false;
    // The choice counts as handled even when the title has no preview and only the refusal sound
    // is heard; false is kept for a path that names no title.
    if (!openTitle(_titles[size_t(path.row())])) GXSoundHandler::playSound(kCannotOpenSound);
    return true;
}

std::optional<bool> KRXStoreTopShelfController::mediaShelfDidPlayItemAtIndexPath(GXMediaShelfView& shelf,
                                                                               const pf::IndexPath& path) {
    return mediaShelfDidSelectItemAtIndexPath(shelf, path);
}

bool KRXStoreTopShelfController::openTitle(const KRXVideoStorePage::Title& title) {
    return KRXPlayStoreTitlePreview(appliance(), title);
}
