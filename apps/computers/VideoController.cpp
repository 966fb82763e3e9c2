#include "apps/computers/VideoController.h"

#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXImage.h"

#include "media/model/GXMediaUtilities.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/base/IndexPath.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXControlMediator.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuSavedState.h"

bool VideoItemIsUnwatched(const KRXDataItem* item) {
    const GXWatchedState state = GXMediaUtilities::watchedStateForMediaItem(item);
    return state == GXWatchedStatePartiallyWatched || state == GXWatchedStateUnwatched;
}

VideoController::VideoController(pf::Ref<KRXDataClient> client, uint32_t clientType)
    : GXDataQueryController(std::move(client), clientType) {}

VideoController::~VideoController() = default;

int32_t VideoController::getWatchedState(const pf::Value& items) {
    if (!items.isArray() || items.arrayValue().empty()) return GXWatchedStateWatched;
    bool partly = false;
    for (const pf::Value& value : items.arrayValue()) {
        const GXWatchedState state = GXMediaUtilities::watchedStateForMediaItem(value.objectValueAs<KRXDataItem>().get());
        if (state == GXWatchedStateUnwatched) return GXWatchedStateUnwatched;
        partly |= state == GXWatchedStatePartiallyWatched;
    }
    return partly ? GXWatchedStatePartiallyWatched : GXWatchedStateWatched;
}

pf::Value VideoController::rowObjectAtIndexPath(const pf::IndexPath& path) {
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(path);
    return item ? pf::Value(pf::Ref<pf::Object>(item)) : pf::Value();
}

pf::Value VideoController::unwatchedItems() const {
    // In the results' order; the test reads only the item's own properties.
    pf::Value::Array unwatched;
    if (data().isArray())
        for (const pf::Value& value : data().arrayValue())
            if (auto item = value.objectValueAs<KRXDataItem>(); item && VideoItemIsUnwatched(item.get()))
                unwatched.push_back(value);
    return pf::Value(std::move(unwatched));
}

// MARK: The context menu

std::vector<pf::IRef<GXProvider>> VideoController::providersForContextMenu() {
    GXMediaMenuView* view = mediaMenuView();
    if (!view || !view->_listIsFocused()) return {};
    pf::Ref<pf::IndexPath> path = view->list()->selectedIndexPath();
    if (!path) return {};
    pf::Ref<KRXDataItem> item = dataItemAtIndexPath(*path);
    if (!item) return {};
    const GXWatchedState state = GXMediaUtilities::watchedStateForMediaItem(item.get());
    pf::Weak<VideoController> weakThis(this);
    auto row = [&](const char* key, bool watched) {
        auto menuItem = GXMenuItem::control();
        menuItem->setTextWithAttributes(GXLocalizedString(key), menuItem->centeredTextAttributes());
        menuItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(
            GXInvocationSelectionHandler::handlerWithInvocation([weakThis, watched](GXControl& sender) {
                auto self = weakThis.strongRef();
                if (!self) return false;
                return watched ? self->_handleContextMenuMarkWatchedSelection(sender)
                               : self->_handleContextMenuMarkUnwatchedSelection(sender);
            })));
        return pf::IRef<GXProvider>(
            GXMediatorProvider::providerWithMediator(GXControlMediator::mediatorWithControlIdentifier(menuItem, std::nullopt)));
    };
    std::vector<pf::IRef<GXProvider>> providers;
    if (state == GXWatchedStatePartiallyWatched || state == GXWatchedStateUnwatched)
        providers.push_back(row("ContextMenuMarkAsWatchedLabel", true));
    if (state == GXWatchedStateWatched || state == GXWatchedStatePartiallyWatched)
        providers.push_back(row("ContextMenuMarkAsUnwatchedLabel", false));
    return providers;
}

bool VideoController::_markSelectedItem(bool watched) {
    pf::Ref<VideoController> protectedThis(this);
    pf::Ref<pf::IndexPath> path = mediaMenuView()->list()->selectedIndexPath();
    pf::Ref<KRXDataItem> item = path ? dataItemAtIndexPath(*path) : nullptr;
    // The library's change notice tells the subclasses, which update their rows.
    if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item)) asset->setWatched(watched);
    dismissContextMenu();
    return true;
}

// MARK: Tabs and the list's identity

std::optional<std::string> VideoController::controllerIdentifier() const {
    std::optional<std::string> identifier = GXDataQueryController::controllerIdentifier();
    std::optional<std::string> tab = _listIdentifier();
    if (tab && !tab->empty()) return identifier.value_or("") + *tab;
    return identifier;
}

std::optional<std::string> VideoController::_listIdentifier() const {
    GXTabControl* tabs = tabControl();
    if (!tabs) return std::nullopt;
    GXTabControlItem* selected = tabs->selectedTabItem();
    if (!selected) return std::nullopt;
    return "." + std::to_string(identifierForTabControlItem(*selected));
}

void VideoController::addTabControlToListHeader() {
    GXMediaMenuView* view = mediaMenuView();
    if (!view || view->listHeader()) return;
    auto tabs = GXTabControl::menuTabControl();
    tabs->setAcceptsFocus(true);
    view->setListHeader(tabs);
}

GXTabControl* VideoController::tabControl() const {
    GXMediaMenuView* view = mediaMenuView();
    return view ? dynamic_cast<GXTabControl*>(view->listHeader()) : nullptr;
}

pf::Ref<GXTabControlItem> VideoController::tabControlItemWithIdentifier(const std::string& label, uint32_t identifier) {
    auto item = pf::make<GXTabControlItem>();
    item->setLabel(label);
    item->setOpaqueIdentifier(pf::Value(int64_t(identifier)));
    return item;
}

GXTabControlItem* VideoController::tabControlItemForIdentifier(uint32_t identifier) const {
    GXTabControl* tabs = tabControl();
    if (!tabs) return nullptr;
    for (const auto& item : tabs->tabItems())
        if (identifierForTabControlItem(*item) == identifier) return item.get();
    return nullptr;
}

uint32_t VideoController::identifierForTabControlItem(const GXTabControlItem& item) {
    return uint32_t(item.opaqueIdentifier().intValue());
}

uint32_t VideoController::selectedTabKind() const {
    GXTabControl* tabs = tabControl();
    GXTabControlItem* selected = tabs ? tabs->selectedTabItem() : nullptr;
    return selected ? tabKindForIdentifier(identifierForTabControlItem(*selected)) : 0;
}

uint32_t VideoController::lastSelectedTabKindForKey(const std::string& key) {
    const int64_t stored = sharedDorvanePreferences()->integerForKeyDefaultValue(key, -1);
    return stored < 0 ? 1 : tabKindForIdentifier(uint32_t(stored));
}

void VideoController::reloadListForSelectedTab() {
    GXListView* list = mediaMenuView()->list();
    list->reload();
    const std::string identifier = controllerIdentifier().value_or("");
    list->setIdentifier(identifier);
    const pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey(identifier)[GXMenuSavedStateSelection];
    if (saved.isNull() || (saved.isString() && saved.stringValue().empty())) {
        list->selectItemAtIndex(0);
        list->updatePersistentSavedSelection();
    }
    list->restorePersistentSavedSelection();
}

// MARK: The layout

std::optional<int32_t> VideoController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == 0) return displayPlaylistsMenuItem() ? 1 : 0;
    return int32_t(currentItems().arrayValue().size());
}

std::optional<pf::Ref<GXControl>> VideoController::listSectionHeaderForSection(GXListView&, int32_t section) {
    if (section == 1 && displayPlaylistsMenuItem()) return pf::Ref<GXControl>(pf::make<GXHorizontalDividerControl>());
    return pf::Ref<GXControl>();
}

std::optional<float> VideoController::listHeightForSectionHeader(GXListView&, int32_t) {
    return displayPlaylistsMenuItem() ? GXThemeInfo::sharedTheme()->dividerRowHeight() : 0.0f;
}

std::optional<float> VideoController::listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath& path) {
    return GXScaleHeightToScreen(path.section() == 0 ? 52 : 75);
}

pf::Ref<GXMenuItem> VideoController::playlistsMenuItem() {
    auto row = GXMenuItem::control();
    row->setText(GXLocalizedString("MusicPlaylistsMenuItem"));
    row->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
    return row;
}

bool VideoController::focusPlaylistsRow(GXListView& list, const pf::IndexPath& path) {
    if (!displayPlaylistsMenuItem()) return false;
    const bool handled = GXDataQueryController::listDidFocusItemAtIndexPath(list, &path);
    _updateDisabledStateForMenusInList(list);
    return handled;
}

void VideoController::addWatchedStateAccessory(GXMenuItem& row, int32_t state) {
    if (state == GXWatchedStateUnwatched) row.addAccessoryOfType(kGXMenuItemAccessoryUnplayedDot);
    else if (state == GXWatchedStatePartiallyWatched) row.addAccessoryOfType(kGXMenuItemAccessoryPartiallyPlayedDot);
}

std::vector<pf::Ref<KRXDataItem>> VideoController::itemsOf(const pf::Value& values) {
    std::vector<pf::Ref<KRXDataItem>> items;
    for (const pf::Value& value : values.arrayValue())
        if (auto item = value.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

// MARK: Row identity

std::optional<std::string> VideoController::itemIDForRowObject(const pf::IndexPath& path, const pf::Value& object) {
    if (path.section() == 0) return std::string(kPlaylistsItemID);
    if (auto item = object.objectValueAs<KRXDataItem>()) return item->valueForProperty(kKRXDataPropertyID).description();
    if (object.isDictionary()) {
        const pf::Value& identifier = object[kMediaCollectionIDKey];
        if (identifier.isNull()) return std::nullopt;
        return identifier.isString() ? identifier.stringValue() : identifier.description();
    }
    if (object.isString()) return object.stringValue();
    return std::nullopt;
}

std::optional<std::string> VideoController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    return itemIDForRowObject(path, rowObjectAtIndexPath(path));
}

std::optional<pf::Ref<pf::IndexPath>> VideoController::listIndexPathForItemID(GXListView&, const std::string& itemID) {
    if (itemID == kPlaylistsItemID) return pf::IndexPath::make(0, 0);
    const int32_t count = int32_t(currentItems().arrayValue().size());
    for (int32_t row = 0; row < count; ++row) {
        auto path = pf::IndexPath::make(1, row);
        if (itemIDForRowObject(*path, rowObjectAtIndexPath(*path)) == itemID) return path;
    }
    return pf::Ref<pf::IndexPath>();
}
