/*
 * Runs a two-tab screen of radio items, recent ones and wish-listed ones, in a single list.
 * Selecting a tab activates one data source and deactivates the other, and the list callbacks read
 * whichever is active, adding a last section for the Clear All row. Selecting a row starts or
 * stops a headless preview player, whose completion handler undoes the row and screen state; a
 * row's buttons buy the item or open its album. Rows and items are looked up again by index path
 * each time, so the list has to be reloaded whenever the active source changes.
 */
#include "radio/screens/KRXRadioHistoryController.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXKRXDataImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXMusicContextMenuUtility.h"
#include "platform/base/Format.h"
#include "platform/base/IndexPath.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "radio/screens/KRXRadioAlbumOfferActionButtonControl.h"
#include "radio/screens/KRXRadioAlbumPage.h"
#include "radio/screens/KRXRadioButtonControl.h"
#include "radio/screens/KRXRadioHeaderWithTabControl.h"
#include "radio/screens/KRXRadioPlayerViewController.h"
#include "radio/service/KRXHistorySectionData.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioHistoryDataSource.h"
#include "radio/service/KRXRadioHistoryListSupport.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioPlayer.h"
#include "radio/service/KRXRadioUtilites.h"
#include "radio/service/KRXRadioWishListDataSource.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXActionButtonMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr const char* kHistoryTabIdentifier = "HistoryTabIdentifier";
constexpr const char* kWishListTabIdentifier = "WishListTabIdentifier";
constexpr const char* kHistoryReporting = "reporting=quenbyhistory";
constexpr const char* kWishListReporting = "reporting=quenbywishlist";
constexpr const char* kStoreReporting = "reporting=quenbystore";
// Serves both as the binding's name in the adaptor and as the key read from the player, so the
// calls that establish, read and unbind it must use the same string.
constexpr const char* kProgressBinding = "progress";
constexpr int32_t kAccessorySpinner = 6;
constexpr int32_t kAccessoryProgress = 7;
constexpr int32_t kAccessoryCloud = 18;
constexpr int32_t kDeletePriority = 1;
// The radio's data client, whose items' changes reload the Recent tab.
constexpr int32_t kRadioDataClientType = 64;
constexpr int32_t kDesign1080p = 2;

// The per-tab texts.
struct TabTexts {
    // The fields are localisation keys, not text to show. The titles, message and button labels go
    // through localizedStoreString here, while cleared is handed to showNoItemsView as it is.
    const char* clearTitle;
    const char* confirmationTitle;
    // Its localised string is a format that receives the name of the active store account.
    const char* confirmationMessage;
    const char* cancel;
    const char* confirm;
    const char* cleared;
};
constexpr TabTexts kHistoryTexts{"RadioHistoryRecentClearTitle",
                                 "RadioHistoryRecentDeletionConfirmationDialogTitle",
                                 "RadioHistoryRecentDeletionConfirmationDialogMessage",
                                 "RadioHistoryRecentDeletionConfirmationDialogCancel",
                                 "RadioHistoryRecentDeletionConfirmationDialogConfirm",
                                 "RadioHistoryNoRecentItems"};
constexpr TabTexts kWishListTexts{"RadioHistoryWishListClearTitle",
                                  "RadioHistoryWishListDeletionConfirmationDialogTitle",
                                  "RadioHistoryWishListDeletionConfirmationDialogMessage",
                                  "RadioHistoryWishListDeletionConfirmationDialogCancel",
                                  "RadioHistoryWishListDeletionConfirmationDialogConfirm",
                                  "RadioHistoryNoWishListItems"};

// A missing property or one of another type becomes an empty string, so callers can compare the
// result or test empty() without a null check.
std::string text(const KRXDataItem& item, const char* property) {
    pf::Value value = item.valueForProperty(property);
    return value.isString() ? value.stringValue() : std::string();
}

pf::Ref<GXTabControlItem> tabItem(const char* labelKey, const char* identifier) {
    auto item = pf::make<GXTabControlItem>();
    item->setLabel(localizedStoreString(labelKey));
    item->setOpaqueIdentifier(pf::Value(identifier));
    return item;
}

// Rows come in two shapes: a KRXActionButtonMenuItem wrapping a menu item, or a bare GXMenuItem.
// Both lead to the menu item here, and a null row gives null, as dynamic_cast passes null through.
GXMenuItem* menuItemOfRow(GXControl* row) {
    if (auto* buttons = dynamic_cast<KRXActionButtonMenuItem*>(row)) return buttons->menuItem();
    return dynamic_cast<GXMenuItem*>(row);
}

}  // namespace

KRXRadioHistoryController::KRXRadioHistoryController()
    : _progressBinding(pf::make<KRXBindingAdaptor>()) {
    setTitle(localizedStoreString("RadioHistory"));
    setIdentifier("RadioHistory");
    pf::Ref<KRXRadioDataClient> client = KRXRadioDataClient::radioDataClient();
    // Held weakly, so dataClient() can return null later and its callers check for that.
    _dataClient = client;

    auto header = pf::make<KRXRadioHeaderWithTabControl>();
    header->headerControl()->setTitle(title());
    // The order matters: the selected tab is recognised by its index, 0 for recent and 1 for the
    // wish list, not by these identifiers. Reordering the tabs means changing
    // _isHistoryTabSelected and _isWishListTabSelected too.
    header->tabControl()->addTabItems({tabItem("RadioHistoryRecentLabel", kHistoryTabIdentifier),
                                       tabItem("RadioHistoryWishListLabel", kWishListTabIdentifier)});
    // The first tab is selected before the delegate is set, so this selection cannot call back
    // into _changeDataSource, which needs the menu view and both data sources created further
    // down.
    header->tabControl()->selectTabItemAtIndex(0);
    header->tabControl()->setTabControlDelegate(pf::IWeak<GXTabControlDelegate>(this));

    _mediaMenuView = pf::make<GXMediaMenuView>();
    _mediaMenuView->setListHeader(header);
    _mediaMenuView->setHeaderSpaceAbove(float(KRXNormFromHeight(18, kDesign1080p)));
    _mediaMenuView->setHeaderSpaceBelow(float(KRXNormFromHeight(38, kDesign1080p)));
    _mediaMenuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _mediaMenuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(_mediaMenuView);

    // The sources get a weak reference back to the controller, which itself holds them; a strong
    // one would form a cycle and neither side would be freed.
    pf::IWeak<KRXRadioHistoryControllerInterface> self(this);
    _historyDataSource = pf::make<KRXRadioHistoryDataSource>(client, self);
    _wishListDataSource = pf::make<KRXRadioWishListDataSource>(client, self);

    // These switches shape the menu that providersForContextMenu later requests from this utility.
    // Just the wish-list and store album entries are turned on.
    _menuUtility = GXMusicContextMenuUtility::utility();
    _menuUtility->setOnTheGoEnabled(false);
    _menuUtility->setStartMerrowEnabled(false);
    _menuUtility->setMelviraSettingsEnabled(false);
    _menuUtility->setBrowseArtistEnabled(false);
    _menuUtility->setBrowseAlbumEnabled(false);
    _menuUtility->setAddRemoveToWishListEnabled(true);
    _menuUtility->setStoreViewAlbumEnabled(true);

    // No sender is named, so changes to items of other data clients arrive as well;
    // _dataItemPropertySet filters them out by client type.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXRadioHistoryController::_dataItemPropertySet, kKRXDataItemPropertySetNotification, nullptr);
}

// The notification center was given a plain pointer to this object, so the registration has to end
// before the object does.
KRXRadioHistoryController::~KRXRadioHistoryController() {
    _progressBinding->releaseBindingAdaptor();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

pf::Ref<KRXRadioDataClient> KRXRadioHistoryController::dataClient() const { return _dataClient.strongRef(); }

GXListView* KRXRadioHistoryController::_list() const { return _mediaMenuView->list(); }

// The tab bar is reached through the list header instead of being stored. If the header is of
// another type the result is null, neither tab counts as selected, and _changeDataSource then
// leaves both sources as they are.
GXTabControl* KRXRadioHistoryController::_tabControl() const {
    auto* header = dynamic_cast<KRXRadioHeaderWithTabControl*>(_mediaMenuView->listHeader());
    return header ? header->tabControl() : nullptr;
}

bool KRXRadioHistoryController::_isHistoryTabSelected() const {
    GXTabControl* tabs = _tabControl();
    return tabs && tabs->selectedTabItemIndex() == 0;
}

bool KRXRadioHistoryController::_isWishListTabSelected() const {
    GXTabControl* tabs = _tabControl();
    return tabs && tabs->selectedTabItemIndex() == 1;
}

// Life on the stack.

void KRXRadioHistoryController::controlWasActivated() {
    GXViewController::controlWasActivated();
    // Back in front, the exemption made for the ad screen is over: the next deactivation ends the
    // preview unless another ad screen is pushed first.
    _presentingPlayerViewController = false;
    // Deactivation may have switched both sources off, so the selected tab's source has to be
    // activated again before the list can show rows.
    _changeDataSource();
}

void KRXRadioHistoryController::controlWasDeactivated() {
    GXViewController::controlWasDeactivated();
    // The ad player screen this screen pushed plays on; anything else ends the preview.
    if (_presentingPlayerViewController) return;
    _stopSongOrPreviewPlayback();
    // With both sources inactive _listSectionData returns nothing, and the list callbacks report
    // zero sections until _changeDataSource activates one again.
    _historyDataSource->setActive(false);
    _wishListDataSource->setActive(false);
}

void KRXRadioHistoryController::wasPopped() {
    // Clears the context that handleContextMenuSelection sets for ViewAlbum, which could otherwise
    // outlive this screen in the catalog handler.
    if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler()) handler->setApplicationContext(pf::Value());
    GXViewController::wasPopped();
}

void KRXRadioHistoryController::windowMaxBoundsChanged() {
    GXViewController::windowMaxBoundsChanged();
    // Row heights are scaled to the screen, so the rows must be measured and built again for the
    // new bounds.
    _list()->reload();
}

bool KRXRadioHistoryController::gxEventAction(GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemoteLeftButton:
    case kGXRemoteRightButton:
    case kGXRemoteTouchLeft:
    case kGXRemoteTouchRight:
        // Between a row and its buttons first.
        if (_mediaMenuView->_listIsFocused() && _list()->gxEventAction(event)) return true;
        break;
    default:
        break;
    }
    // Also reached when the list had the focus but did not use the Left or Right event, so the
    // base class still gets its turn.
    return GXViewController::gxEventAction(event);
}

// Tabs and sources.

void KRXRadioHistoryController::tabControlWillSelectTabItem(GXTabControl&, GXTabControlItem&) { _showRadioIcon(); }

// Waits for the selection to be complete, because _changeDataSource reads the selected index. In
// the will-select callback above it could still see the old tab.
void KRXRadioHistoryController::tabControlDidSelectTabItem(GXTabControl&, GXTabControlItem&) { _changeDataSource(); }

void KRXRadioHistoryController::_showRadioIcon() { radiohistory::showRadioIcon(*_mediaMenuView); }

void KRXRadioHistoryController::_changeDataSource() {
    // Another view may be standing in for the menu, so the menu is put back before its list is
    // reloaded.
    if (view() != _mediaMenuView.get()) setView(_mediaMenuView);
    if (_isHistoryTabSelected()) {
        // The other source is switched off first, so the two are not active together.
        // _listSectionData asks the history source first, so with both active the wish list tab
        // would show history rows.
        _wishListDataSource->setActive(false);
        _historyDataSource->setActive(true);
    } else if (_isWishListTabSelected()) {
        _historyDataSource->setActive(false);
        _wishListDataSource->setActive(true);
    }
    // Must follow the switch, since the reload asks the list callbacks for sections and they read
    // the active source. The focus state comes after it because it depends on the list's row data.
    _list()->reload();
    _updateListFocusableState();
    _reportPageViewed();
}

// Called from _changeDataSource, so a page view is reported on each tab change and also each time
// the screen is activated again. Without a client or a metrics controller nothing is reported.
void KRXRadioHistoryController::_reportPageViewed() {
    pf::Ref<KRXRadioDataClient> client = dataClient();
    pf::IRef<KRXRadioMetricsController> metrics = client ? client->metricsController() : nullptr;
    if (!metrics) return;
    if (_isHistoryTabSelected()) metrics->reportViewedHistoryPlayedPage();
    else if (_isWishListTabSelected()) metrics->reportViewedHistoryWishListPage();
}

// Keeps the focus from entering a list with no data. Needs calling again after each change that
// can empty or fill the list, as _changeDataSource and _clearAllItems do.
void KRXRadioHistoryController::_updateListFocusableState() {
    if (GXScrollControl* scroll = _list()->_parentScrollControl()) scroll->setAcceptsFocus(_list()->dataCount() > 0);
}

// Goes by the active source, not the selected tab, so it is empty while both are off. The purchase
// calls then fall back to an empty string.
std::optional<std::string> KRXRadioHistoryController::_currentReportingString() const {
    if (_historyDataSource->active()) return std::string(kHistoryReporting);
    if (_wishListDataSource->active()) return std::string(kWishListReporting);
    return std::nullopt;
}

void KRXRadioHistoryController::_dataItemPropertySet(pf::Notification* notification) {
    // A missing notification and an object of another type both end up as null and are ignored by
    // the test below.
    auto* item = dynamic_cast<KRXDataItem*>(notification ? notification->object() : nullptr);
    if (!item || !item->dataClient() || item->dataClient()->clientType() != kRadioDataClientType) return;
    // A change that arrives while the screen is inactive can be dropped, because
    // controlWasActivated reloads the list anyway.
    if (active() && _isHistoryTabSelected()) _list()->reload();
}

// The list.

std::vector<pf::Ref<KRXHistorySectionData>> KRXRadioHistoryController::_listSectionData() const {
    // Returns a new vector on each call, so a caller's bounds check and its later access use the
    // same snapshot even if the source replaces its sections in between.
    if (_historyDataSource->active()) return _historyDataSource->historySectionData();
    // The wish list can be absent altogether, as after _clearAllItems sets it to nullopt; here
    // that counts as having no sections.
    if (_wishListDataSource->active()) return _wishListDataSource->wishListSectionData().value_or(KRXRadioWishListDataSource::Sections{});
    return {};
}

// Clear All sits one past the last data section. With 3 data sections they have indexes 0 to 2 and
// Clear All has 3. With none the answer is false even for section 0, so an empty tab has no such
// row.
bool KRXRadioHistoryController::_isClearAllSection(int32_t section) const {
    const size_t count = _listSectionData().size();
    return count > 0 && section == int32_t(count);
}

bool KRXRadioHistoryController::_isClearAllIndexPath(const pf::IndexPath& path) const {
    return _isClearAllSection(path.section()) && path.row() == 0;
}

// Returns null for a path outside the data, which covers negative indexes, the Clear All row and a
// path kept from before the rows changed. Callers depend on this instead of checking the ranges
// themselves.
pf::Ref<KRXDataItem> KRXRadioHistoryController::_dataItemAtIndexPath(const pf::IndexPath& path) const {
    std::vector<pf::Ref<KRXHistorySectionData>> sections = _listSectionData();
    if (path.section() < 0 || size_t(path.section()) >= sections.size() || path.row() < 0) return nullptr;
    const pf::Value& tracks = sections[size_t(path.section())]->tracks();
    if (!tracks.isArray() || size_t(path.row()) >= tracks.count()) return nullptr;
    return tracks[size_t(path.row())].objectValueAs<KRXDataItem>();
}

// The order of this list is the order of the buttons in the row: listMenuItemForRowAtIndexPath
// builds them from it, and _actionTypeForButtonAtIndex turns an index back into an action through
// it. A new type has to be handled in both places.
std::vector<int32_t> KRXRadioHistoryController::_actionTypesForDataItem(const KRXDataItem& item) {
    std::vector<int32_t> types;
    if (item.valueForProperty(kKRXDataPropertyCollectionOfferType).intValue() != 0) types.push_back(kActionAlbumOffer);
    // A buy button shows the price as its title, so an item for sale without a formatted price
    // gets no button.
    if (text(item, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeBuy && !text(item, kKRXDataPropertyFormattedPrice).empty())
        types.push_back(kActionBuy);
    return types;
}

// An index past the last button stands for the row itself. For an item with both buttons, 0 is the
// album offer, 1 is the purchase and 2 gives kActionRow.
int32_t KRXRadioHistoryController::_actionTypeForButtonAtIndex(size_t index, const KRXDataItem& item) {
    std::vector<int32_t> types = _actionTypesForDataItem(item);
    return index < types.size() ? types[index] : kActionRow;
}

std::optional<int32_t> KRXRadioHistoryController::numberOfSectionsInList(GXListView&) {
    const size_t count = _listSectionData().size();
    // The extra section is for Clear All. An empty tab returns 0 and not 1, in line with
    // _isClearAllSection.
    return count == 0 ? 0 : int32_t(count + 1);
}

std::optional<int32_t> KRXRadioHistoryController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // Has to come before the range check, because the Clear All index equals the number of data
    // sections and would be answered there with 0 rows.
    if (_isClearAllSection(section)) return 1;
    std::vector<pf::Ref<KRXHistorySectionData>> sections = _listSectionData();
    if (section < 0 || size_t(section) >= sections.size()) return 0;
    const pf::Value& tracks = sections[size_t(section)]->tracks();
    return tracks.isArray() ? int32_t(tracks.count()) : 0;
}

// Null for a section without a name and for Clear All. listHeightForSectionHeader gives a height
// of 0 under the same conditions, so the two must change together.
std::optional<pf::Ref<GXControl>> KRXRadioHistoryController::listSectionHeaderForSection(GXListView&, int32_t section) {
    std::vector<pf::Ref<KRXHistorySectionData>> sections = _listSectionData();
    if (section < 0 || size_t(section) >= sections.size() || !sections[size_t(section)]->name()) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setLabel(*sections[size_t(section)]->name());
    return pf::Ref<GXControl>(divider);
}

std::optional<float> KRXRadioHistoryController::listHeightForSectionHeader(GXListView&, int32_t section) {
    std::vector<pf::Ref<KRXHistorySectionData>> sections = _listSectionData();
    if (section < 0 || size_t(section) >= sections.size() || !sections[size_t(section)]->name()) return 0.0f;
    return GXThemeInfo::sharedTheme()->dividerRowHeight();
}

// One height for data rows and the Clear All row alike, scaled to the screen's size.
std::optional<float> KRXRadioHistoryController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
    return GXScaleHeightToScreen(75);
}

std::string KRXRadioHistoryController::_titleForClearAllMenuItem() const {
    return localizedStoreString(_isWishListTabSelected() ? kWishListTexts.clearTitle : kHistoryTexts.clearTitle);
}

std::optional<pf::Ref<GXControl>> KRXRadioHistoryController::listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath& path) {
    // Tested first because Clear All has no data item, and the lookup below would turn its path
    // into a null row.
    if (_isClearAllIndexPath(path)) {
        auto clear = pf::make<GXMenuItem>();
        clear->setTextWithAttributes(_titleForClearAllMenuItem(), GXTextAttributesForFontStyle(27, 0, nullptr, 2, 3));
        return pf::Ref<GXControl>(clear);
    }
    pf::Ref<KRXDataItem> item = _dataItemAtIndexPath(path);
    if (!item) return pf::Ref<GXControl>();
    auto menuItem = pf::make<GXMenuItem>();
    menuItem->setText(text(*item, kKRXDataPropertyName));
    std::string detail = text(*item, kKRXDataPropertyArtistName);
    // An item without an artist shows its description on the second line instead.
    menuItem->setDetailedText(detail.empty() ? text(*item, kKRXDataPropertyDescription) : detail);
    if (!item->valueForProperty(kKRXDataPropertyRadioAssetIsAd).isNull())
        menuItem->setRightJustifiedText(localizedStoreString("RadioHistoryAdRowIndicator"));
    pf::Ref<GXKRXDataImageProxy> proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item);
    if (proxy) {
        menuItem->setDefaultImage(proxy->defaultImageForImageSize(1));
        menuItem->setImageProxy(pf::IRef<GXImageProxy>(proxy));
    }
    menuItem->setBackgroundColor(pf::Ref<PFColor>(GXColorTranslucentGray10()));

    // A reload builds new menu items, so the row of the item now playing has to be bound to the
    // player again or it would lose its progress display.
    if (_headlessPlayer && _headlessPlayer->radioDataItem() && _headlessPlayer->radioDataItem()->isEqual(*item))
        _bindProgressOfMenuItem(*menuItem);
    // Items that can be downloaded again return as a bare menu item, with a cloud and no buttons.
    // listDidSelectItemAtIndexPath recognises this shape by its type and goes straight to playing.
    if (text(*item, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeRedownload) {
        menuItem->addAccessoryOfType(kAccessoryCloud);
        return pf::Ref<GXControl>(menuItem);
    }

    auto row = pf::make<KRXActionButtonMenuItem>();
    row->setMenuItem(menuItem);
    std::vector<pf::Ref<GXControl>> buttons;
    std::optional<pf::Size> offerSize;
    for (int32_t type : _actionTypesForDataItem(*item)) {
        if (type == kActionAlbumOffer) {
            auto offer = GXButtonControl::actionButtonWithTitleSubtitleBadge<KRXRadioAlbumOfferActionButtonControl>(nullptr, nullptr, nullptr);
            offer->setTitle(pf::AttributedString::withString(text(*item, kKRXDataPropertyCollectionOfferText),
                                                             GXTextAttributesForFontStyle(18, 0, nullptr, 2, 1)));
            pf::Size size = offer->preferredSize();
            offerSize = KRXNormFromSize(size, kKRXReferenceResolutionScreen);
            buttons.push_back(offer);
        } else {
            auto price = GXButtonControl::actionButtonWithTitleSubtitleBadge<KRXRadioButtonControl>(nullptr, nullptr, nullptr);
            price->setTitle(pf::AttributedString::withString(text(*item, kKRXDataPropertyFormattedPrice),
                                                             GXTextAttributesForFontStyle(18, 0, nullptr, 0, 3)));
            buttons.push_back(price);
        }
    }
    row->setActionButtons(buttons);
    // Index 0 is right because _actionTypesForDataItem puts the album offer first; with another
    // type ahead of it, the size would go to the wrong button. The buttons must already be set in
    // the row.
    if (offerSize) row->setPreferredSizeForActionButtonAtIndex(*offerSize, 0);
    return pf::Ref<GXControl>(row);
}

// Chooses which control inside the row about to be entered will be active: its menu item by
// default, or a button when the focus comes from a button of another row. Rows without buttons
// need no such choice and are skipped.
bool KRXRadioHistoryController::listWillFocusItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    auto* entered = dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*path));
    if (!entered) return false;
    // The selection has not moved yet at this point, so it still names the row being left.
    pf::Ref<pf::IndexPath> leftPath = list.selectedIndexPath();
    auto* left = leftPath ? dynamic_cast<KRXActionButtonMenuItem*>(list.visibleRowAtIndexPath(*leftPath)) : nullptr;
    GXControl* active = entered->menuItem();
    if (left && left != entered) {
        // Keep the focused button's place counted from the right end.
        const auto& leftButtons = left->actionButtons();
        for (size_t i = 0; i < leftButtons.size(); ++i) {
            if (leftButtons[i].get() != left->activeControl()) continue;
            const size_t fromRight = leftButtons.size() - i;
            const auto& enteredButtons = entered->actionButtons();
            // Leaving the right one of two buttons gives fromRight 2 - 1 = 1, so a row with a
            // single button activates that button. Leaving the left one gives 2, which is more
            // than that row has, and its menu item stays active.
            if (enteredButtons.size() >= fromRight) active = enteredButtons[enteredButtons.size() - fromRight].get();
        }
    }
    entered->setActiveControl(active);
    return false;
}

bool KRXRadioHistoryController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // Clear All has no item to take artwork from. Without this branch the preview of the row
    // focused before would stay on screen.
    if (_isClearAllIndexPath(*path)) {
        _showRadioIcon();
        return true;
    }
    pf::Ref<KRXDataItem> item = _dataItemAtIndexPath(*path);
    if (!item) return false;
    pf::Ref<GXKRXDataImageProxy> proxy = GXKRXDataImageProxy::imageProxyWithMediaObject(item);
    _mediaMenuView->setPreview(GXMediaPreviewControlFactory::factory()->previewControlForImageProxy(pf::IRef<GXImageProxy>(proxy)));
    _mediaMenuView->setPreviewOffsetY(0);
    return true;
}

bool KRXRadioHistoryController::listDidSelectItemAtIndexPath(GXListView& list, const pf::IndexPath* path) {
    if (!path) return false;
    // Keeps the controller alive until the method returns, even if something started by the
    // selection drops the last other reference to it.
    pf::Ref<KRXRadioHistoryController> hold(this);
    if (_isClearAllIndexPath(*path)) {
        _confirmClearingAllItems();
        return true;
    }
    pf::Ref<KRXDataItem> item = _dataItemAtIndexPath(*path);
    GXControl* row = list.visibleRowAtIndexPath(*path);
    if (!item || !row) return false;
    if (auto* plain = dynamic_cast<GXMenuItem*>(row)) {
        _didSelectMenuItem(*plain, item, *path);
        return true;
    }
    auto* buttons = dynamic_cast<KRXActionButtonMenuItem*>(row);
    if (!buttons) return false;
    // Starts one past the last button and stays there if the active control is the menu item,
    // which _actionTypeForButtonAtIndex reads as the row itself. With two buttons and the menu
    // item active, index is 2 and the default case plays the item.
    size_t index = buttons->actionButtons().size();
    for (size_t i = 0; i < buttons->actionButtons().size(); ++i)
        if (buttons->actionButtons()[i].get() == buttons->activeControl()) index = i;
    switch (_actionTypeForButtonAtIndex(index, *item)) {
    case kActionBuy:
        KRXRadioDataClient::purchaseRadioTrackReporting(item, _currentReportingString().value_or(std::string()));
        break;
    case kActionAlbumOffer:
        _didSelectAdditionalAlbumOfferButtonForDataItem(item);
        break;
    default:
        if (buttons->menuItem()) _didSelectMenuItem(*buttons->menuItem(), item, *path);
        break;
    }
    return true;
}

// Builds the reporting string from the item and the active tab's base string, with no station, and
// passes it to the album page along with the collection's URL.
void KRXRadioHistoryController::_didSelectAdditionalAlbumOfferButtonForDataItem(const pf::Ref<KRXDataItem>& item) {
    std::string reporting = KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(
        item, nullptr, _currentReportingString().value_or(std::string()));
    KRXRadioOpenAlbumPage(text(*item, kKRXDataPropertyCollectionURL), reporting, true);
}

// Playing.

void KRXRadioHistoryController::_bindProgressOfMenuItem(GXMenuItem& menuItem) {
    menuItem.addAccessoryOfType(kAccessoryProgress);
    if (!_headlessPlayer) return;
    // Both captures are weak. The row may be replaced by a reload while the preview plays, and the
    // adaptor would own itself through a callback that held it strongly.
    pf::Weak<GXMenuItem> row(&menuItem);
    pf::Weak<KRXBindingAdaptor> binding(_progressBinding.get());
    _progressBinding->establishBinding(kProgressBinding, *_headlessPlayer, kProgressBinding, pf::Value(), [row, binding] {
        auto item = row.strongRef();
        auto adaptor = binding.strongRef();
        // Passing false leaves the accessory in place when the progress is complete; the
        // completion handler of the playback removes it.
        if (item && adaptor) item->setProgressRemoveOnCompletion(float(adaptor->valueForBinding(kProgressBinding).doubleValue()), false);
    });
}

void KRXRadioHistoryController::_didSelectMenuItem(GXMenuItem& menuItem, const pf::Ref<KRXDataItem>& item, const pf::IndexPath& path) {
    // Selecting the item that is already playing stops it. The comparison is by isEqual and not by
    // pointer, so it can still match if the list holds another object for the same item.
    if (_headlessPlayer && _headlessPlayer->radioDataItem() && _headlessPlayer->radioDataItem()->isEqual(*item)) {
        _headlessPlayer->stop();
        menuItem.removeAccessoryOfType(kAccessoryProgress);
        _list()->reload();
        return;
    }
    _startNewHeadlessPlayerWithItem(item, path);
    // Null if the completion handler has already run and cleared the player; then there is no
    // progress to bind and no ad screen to show.
    if (!_headlessPlayer) return;
    _bindProgressOfMenuItem(menuItem);
    if (item->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) {
        // Set before the push, because the push can deactivate this screen and
        // controlWasDeactivated would then stop the ad that the new screen is about to show.
        _presentingPlayerViewController = true;
        auto screen = pf::make<KRXRadioPlayerViewController>();
        screen->setPlayer(_headlessPlayer);
        // Kept so that the completion handler can find this very screen on the stack and remove it
        // when the ad ends.
        _playerViewController = screen;
        if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(screen);
    }
}

void KRXRadioHistoryController::_startNewHeadlessPlayerWithItem(const pf::Ref<KRXDataItem>& item, const pf::IndexPath& path) {
    bool resume = false;
    if (_headlessPlayer) {
        // The first preview's decision to resume the station carries over to the next.
        resume = _headlessPlayer->resumeActivePlayerPlayback();
        // The old player must not resume the station when stopped, or it would sound under the
        // next preview. If the station was on when preview A began, A holds true; choosing B reads
        // that, sets A to false, stops A and gives true to B.
        _headlessPlayer->setResumeActivePlayerPlayback(false);
        _headlessPlayer->stop();
    } else {
        // With no preview to take the decision from, it depends on the state of the manager's
        // active player at this moment, before the new preview starts.
        pf::Ref<GXMediaPlayer> active = GXMediaPlayerManager::sharedInstance()->activePlayer();
        resume = active && active->playerState() > 1;
    }
    auto player = pf::make<KRXRadioPlayer>(item);
    // Stored before playback starts, since the completion handler compares its own player with
    // this member. If the old player were still here, the handler would return without tidying up.
    _headlessPlayer = player;
    player->setResumeActivePlayerPlayback(resume);
    pf::Weak<KRXRadioHistoryController> weak(this);
    pf::Weak<KRXRadioPlayer> weakPlayer(player.get());
    // A copy of the position for the completion handler, which can run after the caller's path is
    // gone.
    pf::Ref<pf::IndexPath> at = pf::IndexPath::make(path.section(), path.row());
    // The controller holds the player, so the handler refers to both weakly; strong captures could
    // keep them alive through each other.
    player->playWithCompletionBlock([weak, weakPlayer, at](bool) {
        auto self = weak.strongRef();
        if (!self) return;
        // A player stopped for the next one has been replaced already.
        if (self->_headlessPlayer && self->_headlessPlayer.get() != weakPlayer.strongRef().get()) return;
        self->_headlessPlayer = nullptr;
        self->_progressBinding->unbind(kProgressBinding);
        // The row is looked up again by its position, as the one selected at the start may have
        // been rebuilt or scrolled out of view. In the latter case there is no row to tidy.
        if (GXMenuItem* row = self->_visibleMenuItemAtIndexPath(*at)) row->removeAccessoryOfType(kAccessoryProgress);
        // Only the ad screen this screen pushed goes, wherever it stands now.
        if (auto screen = self->_playerViewController.strongRef())
            if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
                for (const auto& controller : stack->controllers())
                    if (controller.get() == screen.get()) stack->removeController(screen);
        self->_playerViewController = nullptr;
        self->_presentingPlayerViewController = false;
    });
}

GXMenuItem* KRXRadioHistoryController::_visibleMenuItemAtIndexPath(const pf::IndexPath& path) const {
    return menuItemOfRow(_list()->visibleRowAtIndexPath(path));
}

// Does not clear _headlessPlayer; that is left to the completion handler, along with the binding,
// the row's accessory and the ad screen.
void KRXRadioHistoryController::_stopSongOrPreviewPlayback() {
    if (_headlessPlayer) _headlessPlayer->stop();
}

// Clearing.

void KRXRadioHistoryController::_confirmClearingAllItems() {
    const bool wishList = _isWishListTabSelected();
    // If the header offers no tab bar, neither tab counts as selected, and it would be unclear
    // which items to clear, so no dialog appears.
    if (!wishList && !_isHistoryTabSelected()) return;
    const TabTexts& texts = wishList ? kWishListTexts : kHistoryTexts;
    // Without an active account the message is formatted with an empty name.
    std::string account = KRXStoreAccountManager::sharedInstance()->activeAccountName().value_or(std::string());
    std::string message = pf::format(localizedStoreString(texts.confirmationMessage), account);
    // The dialog's handler can run after this screen is gone, so it must not keep the controller
    // alive or assume that it still exists.
    pf::Weak<KRXRadioHistoryController> weak(this);
    KRXRadioUtilites::presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
        kClearAllDialogIdentifier, localizedStoreString(texts.confirmationTitle), message, localizedStoreString(texts.cancel),
        localizedStoreString(texts.confirm), [weak](bool confirmed) {
            auto self = weak.strongRef();
            if (self && confirmed) self->_clearAllItems();
        });
}

void KRXRadioHistoryController::_clearAllItems() {
    const bool wishList = _isWishListTabSelected();
    if (!wishList && !_isHistoryTabSelected()) return;
    const char* property = wishList ? kKRXDataPropertyInWishList : kKRXDataPropertyHistory;
    pf::Value items;
    if (wishList) {
        // The tracks have to be taken before the section data is reset below, because the delete
        // query sends them along.
        const auto& sections = _wishListDataSource->wishListSectionData();
        if (sections && !sections->empty()) items = sections->front()->tracks();
        _wishListDataSource->setWishListSectionData(std::nullopt);
    } else {
        _historyDataSource->setHistorySectionData({});
    }
    // The screen is emptied before the service has answered. The source's data is already gone
    // here, so the reload finds no sections, and the focus state set afterwards sees an empty
    // list.
    _stopSongOrPreviewPlayback();
    _list()->reload();
    radiohistory::showNoItemsView(*this, wishList ? kWishListTexts.cleared : kHistoryTexts.cleared);
    _updateListFocusableState();

    pf::Ref<KRXRadioDataClient> client = dataClient();
    if (!client) return;
    auto query = pf::make<KRXDataQuery>(kKRXRadioQueryTypeDelete);
    // The filter names the property of the chosen tab, so the query targets the items in the
    // history or those in the wish list, not both.
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(property, kKRXDataQueryFilterOpEqual, pf::Value(true)));
    // Filled for the wish list alone: in the history case items was never set, so the query goes
    // out with just its filter.
    if (items.isArray() && items.count() > 0) query->setObjectForKey(items, "items");
    // A delete the service refused must not look done: the tab loads again and the rows return.
    pf::Weak<KRXRadioHistoryController> weak(this);
    // The handler is handed over together with the query, so a strong capture could make the query
    // keep itself alive.
    pf::Weak<KRXDataQuery> weakQuery(query.get());
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, kDeletePriority, pf::DispatchQueue::main(), [weak, weakQuery, wishList] {
            auto self = weak.strongRef();
            auto done = weakQuery.strongRef();
            // A finished delete needs nothing more, as the tab was emptied in advance.
            if (!self || !done || done->status() == kKRXDataQueryStatusFinished) return;
            // Uses the tab captured when the query was sent, since the user may have changed tabs
            // by now. A source that is no longer active is left alone.
            if (wishList && self->_wishListDataSource->active()) self->_wishListDataSource->_executeQuery();
            if (!wishList && self->_historyDataSource->active()) self->_historyDataSource->_executeQuery();
        });
}

// The context menu.

std::vector<pf::IRef<GXProvider>> KRXRadioHistoryController::providersForContextMenu() {
    // A menu is offered just for a focused data row. The Clear All row gives no item and ends in
    // the empty list below, as do ads.
    if (!_mediaMenuView->_listIsFocused()) return {};
    pf::Ref<pf::IndexPath> path = _list()->selectedIndexPath();
    pf::Ref<KRXDataItem> item = path ? _dataItemAtIndexPath(*path) : nullptr;
    if (!item || item->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) return {};
    pf::Weak<KRXRadioHistoryController> weak(this);
    // The callback is weak because the controller holds the utility that receives it.
    pf::IRef<GXProvider> provider = _menuUtility->contextMenuProviderForObject(
        pf::Value(pf::Ref<pf::Object>(item)), [weak](const pf::Value& sender) {
            if (auto self = weak.strongRef()) self->handleContextMenuSelection(sender);
        });
    // Returns no providers at all instead of a list with a null one in it.
    if (!provider) return {};
    return {provider};
}

void KRXRadioHistoryController::handleContextMenuSelection(const pf::Value& sender) {
    // Handling the choice may release the last other reference to the controller, while the code
    // below still uses its members.
    pf::Ref<KRXRadioHistoryController> hold(this);
    pf::Ref<pf::IndexPath> path = _list()->selectedIndexPath();
    pf::Ref<KRXDataItem> item = path ? _dataItemAtIndexPath(*path) : nullptr;
    if (!item) return;
    // A sender that is not a control gives an empty identifier, matches none of the cases below
    // and goes on to the menu utility.
    auto* control = dynamic_cast<GXControl*>(sender.objectValue().get());
    const std::string identifier = control ? control->identifier() : std::string();
    if (identifier == "CreateStationFromItem" || identifier == "CreateStationFromItemArtist") {
        // The spinner shows that a station is being created. The handler below takes it off
        // whether or not that succeeded, finding the row again by its path because the list may
        // have been reloaded meanwhile.
        if (auto* row = dynamic_cast<KRXActionButtonMenuItem*>(_list()->visibleRowAtIndexPath(*path)))
            if (row->menuItem()) row->menuItem()->addAccessoryOfType(kAccessorySpinner);
        pf::Weak<KRXRadioHistoryController> weak(this);
        pf::Ref<pf::IndexPath> at = path;
        KRXRadioUtilites::playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(
            item, identifier == "CreateStationFromItemArtist", true, [weak, at](bool, const pf::Ref<pf::Error>&) {
                auto self = weak.strongRef();
                if (!self) return;
                if (auto* row = dynamic_cast<KRXActionButtonMenuItem*>(self->_list()->visibleRowAtIndexPath(*at)))
                    if (row->menuItem()) row->menuItem()->removeAccessoryOfType(kAccessorySpinner);
            });
        // This branch closes the menu itself, as it returns before the menu utility gets the
        // selection.
        dismissContextMenu();
        return;
    }
    if (identifier == "ViewAlbum")
        if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler())
            handler->setApplicationContext(pf::Value::dictionary(
                {{KRXCatalogApplicationContextApplication, KRXCatalogApplicationContextApplicationQuenby},
                 {KRXCatalogApplicationContextReportingParam,
                  KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(item, nullptr, kStoreReporting)}}));
    // Handles the choices other than creating a station, ViewAlbum included.
    _menuUtility->handleSelectionForObjectSenderContext(pf::Value(pf::Ref<pf::Object>(item)), sender.objectValue(),
                                                       pf::Value(pf::Ref<pf::Object>(this)));
}
