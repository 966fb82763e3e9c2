/*
 * Shows a page's media items in a grid under a header with title, count and buttons, using views
 * obtained from a shared photo-views interface. Being pushed and receiving a page update both lead
 * to one reload method, which creates the grid on first use, reloads it, moves the focus and
 * refills the header. The grid asks this screen for its counts and tiles, which are read from the
 * current page element. A change of the screen-saver archive rebuilds the header buttons alone.
 */
#include "channels/screens/KRXFeedMediaBrowserController.h"

#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedMediaBrowserElement.h"
#include "channels/pages/KRXFeedScreensaverPhotosActionButtonElement.h"
#include "channels/pages/KRXFeedUtils.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXPhotoBatchViewsInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXNormalization.h"
#include "settings/store/KRXScreenSaverArchiverInterface.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

// Tiles of landscape and mixed pages stand in five columns, the rest in seven; portrait and mixed
// tiles are taller.
bool fiveColumns(const std::string& layout) { return layout == "landscape" || layout == "mixed"; }
// The two tests overlap in "mixed": such a page has five columns of tall tiles. An empty or
// unknown layout fails both and gets seven columns of the lower height.
bool tallTiles(const std::string& layout) { return layout == "portrait" || layout == "mixed"; }

}  // namespace

KRXFeedMediaBrowserController::KRXFeedMediaBrowserController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

// The notification centre was given a plain pointer to this screen, so the registration has to end
// before the object does.
KRXFeedMediaBrowserController::~KRXFeedMediaBrowserController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

// Gives null for a page element of another type. Without the shared views the screen is still
// returned, but with no browser view, and the methods that need one return early.
pf::Ref<KRXFeedMediaBrowserController> KRXFeedMediaBrowserController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    if (!dynamic_cast<KRXFeedMediaBrowserElement*>(element.get())) return nullptr;
    auto screen = pf::make<KRXFeedMediaBrowserController>(element);
    if (KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared()) screen->setView(views->browserView());
    // The null object means that the notification is accepted from any sender. Registration needs
    // the finished screen, so it happens here and not in the constructor.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        screen.get(), &KRXFeedMediaBrowserController::_screensaverPhotosDidChange,
        KRXSettingsFacadeScreenSaverArchiveChangedNotification, nullptr);
    return screen;
}

// This screen needs a typed page element, so a bare dictionary yields no screen.
pf::Ref<KRXFeedMediaBrowserController> KRXFeedMediaBrowserController::initWithDictionary(const pf::Value&) {
    return nullptr;
}

// The element is looked up and cast on every call and not stored, so callers see whichever page is
// current and must allow for null.
KRXFeedMediaBrowserElement* KRXFeedMediaBrowserController::mediaBrowserElement() const {
    return dynamic_cast<KRXFeedMediaBrowserElement*>(feedElement().get());
}

void KRXFeedMediaBrowserController::wasPushed() {
    KRXFeedController::wasPushed();
    _realodView();
}

// The element passed in is not used; the reload reads feedElement() instead, so the new page must
// already be in place there when this is called.
void KRXFeedMediaBrowserController::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement&, int) { _realodView(); }

// No page, no header and no button list all come out as an empty vector, which spares the callers
// those cases.
std::vector<pf::Ref<KRXFeedElement>> KRXFeedMediaBrowserController::headerButtons() const {
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    if (!page || !page->header()) return {};
    return page->header()->buttons().value_or(std::vector<pf::Ref<KRXFeedElement>>{});
}

// May run many times for one screen. It does nothing until the shared views, the page and the
// browser view are all present.
void KRXFeedMediaBrowserController::_realodView() {
    KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    GXControl* browser = view();
    if (!views || !page || !browser) return;
    GXGridView* grid = views->browserGrid(*browser);
    // Configuring does not return the grid, so it is looked up again and may still be missing.
    // Data source and tile height are set in this branch, once for each new grid; later passes go
    // straight to the reload.
    if (!grid) {
        views->configureBrowserGrid(*browser);
        grid = views->browserGrid(*browser);
        if (!grid) return;
        // The reference is weak because the screen holds the view that contains the grid, and a
        // strong one would keep both alive.
        grid->setDataSource(pf::IWeak<GXGridViewDataSource>(pf::Ref<KRXFeedMediaBrowserController>(this)));
        grid->setItemHeight(float(KRXNormFromHeight(tallTiles(page->gridLayout()) ? 215 : 146, 1)));
    }
    // The reload comes before the focus is moved, since the selection index refers to the items of
    // the current page.
    grid->reload();
    browser->setNeedsLayout();
    if (page->initialSelection()) {
        const std::vector<uint64_t> path = page->initialSelection()->indexPath().value_or(std::vector<uint64_t>{});
        // The grid takes a flat index, so just the last part of the path counts: a path of 0, 12
        // focuses item 12. An empty path leaves the focus alone.
        if (!path.empty()) views->focusBrowserGridAtIndex(*browser, int32_t(path.back()));
    }
    // A page without a header element still sends this empty structure, which replaces what an
    // earlier page had put there.
    KRXPhotoBatchViewsInterface::BrowserHeader header;
    if (const auto& element = page->header()) {
        header.title = element->title();
        header.subtitle = element->subtitle();
        header.count = element->count();
        header.icon = element->image() ? imageForImageSpec(KRXFeedImageURLSpec(element->image())) : nullptr;
    }
    header.buttons = _makeButtonControls(_filterButtons(headerButtons()));
    // The header takes focus just when a button is left after filtering, because there is nothing
    // else in it to select. It is worked out from the controls made, not from the page's list.
    const bool acceptsFocus = !header.buttons.empty();
    views->setBrowserHeader(*browser, header);
    views->setBrowserHeaderAcceptsFocus(*browser, acceptsFocus);
}

// The screen-saver button of this very collection is of no use while it already is the screen saver.
std::vector<pf::Ref<KRXFeedElement>> KRXFeedMediaBrowserController::_filterButtons(
    const std::vector<pf::Ref<KRXFeedElement>>& buttons) const {
    std::vector<pf::Ref<KRXFeedElement>> kept;
    const pf::Value archive = KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive();
    KRXScreenSaverArchiverInterface* archiver = KRXScreenSaverArchiverInterface::shared();
    const pf::Ref<GXMerchant> owner = merchant();
    for (const pf::Ref<KRXFeedElement>& button : buttons) {
        auto* screensaver = dynamic_cast<KRXFeedScreensaverPhotosActionButtonElement*>(button.get());
        // A button is dropped when every test holds: the archive is of the feed type, and both its
        // server and its collection match. If the archive names collection A of this merchant, the
        // button for A goes and the one for B stays. A missing archive, archiver, merchant or
        // collection ID keeps the button. The dictionary test stands before the calls that read
        // the archive.
        if (screensaver && archiver && owner && archive.isDictionary() &&
            archiver->screenSaverTypeFromArchive(archive) == KRXScreenSaverArchiverTypeFeed &&
            archiver->screenSaverServerIDFromArchive(archive) == owner->identifier() &&
            screensaver->photoCollectionID() &&
            archiver->screenSaverCollectionIDFromArchive(archive) == screensaver->photoCollectionID())
            continue;
        kept.push_back(button);
    }
    return kept;
}

// The result can be shorter than the input: null elements, elements that are not action buttons
// and buttons for which no control is made are skipped. The order of the rest is kept.
std::vector<pf::Ref<GXControl>> KRXFeedMediaBrowserController::_makeButtonControls(
    const std::vector<pf::Ref<KRXFeedElement>>& buttons) const {
    std::vector<pf::Ref<GXControl>> controls;
    KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
    if (!views) return controls;
    for (const pf::Ref<KRXFeedElement>& element : buttons) {
        auto* button = dynamic_cast<KRXFeedActionButtonElement*>(element.get());
        if (!button) continue;
        // Missing images are passed as null, the focused one and the normal one independently of
        // each other.
        pf::Ref<GXControl> control = views->bannerButton(
            button->title(), button->focusedImage() ? imageForImageSpec(KRXFeedImageURLSpec(button->focusedImage())) : nullptr,
            button->image() ? imageForImageSpec(KRXFeedImageURLSpec(button->image())) : nullptr);
        if (!control) continue;
        KRXFeedUtils::configureControlWithFeedElement(*control, *element);
        controls.push_back(control);
    }
    return controls;
}

// The notification itself is not read, because _filterButtons fetches the archive anew. Title,
// count and grid stay as they are.
void KRXFeedMediaBrowserController::_screensaverPhotosDidChange(pf::Notification*) {
    KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
    if (!views || !view()) return;
    views->setBrowserHeaderButtons(*view(), _makeButtonControls(_filterButtons(headerButtons())));
}

void KRXFeedMediaBrowserController::setSelectionForCouplingID(const std::string& identifier) {
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    KRXPhotoBatchViewsInterface* views = KRXPhotoBatchViewsInterface::shared();
    if (!page || !views || !view()) return;
    const std::vector<pf::Ref<KRXFeedElement>> items = page->items().value_or(std::vector<pf::Ref<KRXFeedElement>>{});
    // The first match wins, and an unknown identifier leaves the focus where it is. Null items are
    // passed over but still count, so the index agrees with the one gridItemAtIndex uses.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->identifier() == identifier) {
            views->focusBrowserGridAtIndex(*view(), int32_t(i));
            return;
        }
}

// The grid

std::optional<int32_t> KRXFeedMediaBrowserController::numberOfItemsInGrid(GXGridView&) {
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    return page && page->items() ? int32_t(page->items()->size()) : 0;
}

std::optional<int32_t> KRXFeedMediaBrowserController::numberOfColumnsInGrid(GXGridView&) {
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    return page && fiveColumns(page->gridLayout()) ? 5 : 7;
}

std::optional<pf::Ref<GXControl>> KRXFeedMediaBrowserController::gridItemAtIndex(GXGridView&, int32_t index) {
    KRXFeedMediaBrowserElement* page = mediaBrowserElement();
    // The result is an optional that holds a null control, which is different from an empty
    // optional. With 10 items, indexes 0 to 9 pass and both -1 and 10 end here.
    if (!page || !page->items() || index < 0 || size_t(index) >= page->items()->size()) return pf::Ref<GXControl>();
    const pf::Ref<KRXFeedElement>& item = (*page->items())[size_t(index)];
    if (!item) return pf::Ref<GXControl>();
    const std::string& layout = page->gridLayout();
    // The page's layout goes along as the configuration name, so the factory can tell the tiles of
    // different layouts apart; an empty layout is passed as no name at all.
    return KRXFeedControlFactory::controlForFeedElementTemplateNameConfigurationName(
        *item, std::string("mediaBrowser"), layout.empty() ? std::nullopt : std::optional<std::string>(layout));
}
