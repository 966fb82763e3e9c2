/*
 * Shows a loading text on a menu item or a poster while one of its videos is being cached. A
 * monitor serves one control, held weakly, and is made by one of the two init functions, which
 * start the observing and apply the current state at once. Each notification then leads to the
 * same path: ask the cache manager again whether a named asset is loading, and write or take back
 * the text. Nothing is remembered between notifications except the poster's original title
 * settings.
 */
#include "channels/screens/KRXFeedVideoCacheMonitor.h"

#include "channels/screens/KRXFeedControlFactory.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>
#include <optional>

namespace {

// The decimal text a cache item's identifier is compared in: a string as it stands, a whole
// number as its integer digits ("42" for 42 and 42.0). Anything else matches no asset.
std::optional<std::string> identifierText(const pf::Value& identifier) {
    if (identifier.isString()) return identifier.stringValue();
    if (identifier.isInteger()) return std::to_string(identifier.intValue());
    if (identifier.isReal()) {
        double value = identifier.doubleValue();
        // Below 9.0e15 a double holds each whole number exactly and the cast to 64 bits cannot
        // overflow. 42.5, infinities and NaN fall through to no text.
        if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 9.0e15)
            return std::to_string(static_cast<int64_t>(value));
    }
    return std::nullopt;
}

}  // namespace

// Only stores the identifiers; a monitor made this way watches no control until an init function
// has set one and started the observing.
KRXFeedVideoCacheMonitor::KRXFeedVideoCacheMonitor(std::vector<std::string> assetIDs)
    : _assetIDs(std::move(assetIDs)) {}

// Ends the registrations made in startObserving, so that no notification reaches a destroyed
// monitor.
KRXFeedVideoCacheMonitor::~KRXFeedVideoCacheMonitor() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

pf::Ref<KRXFeedVideoCacheMonitor> KRXFeedVideoCacheMonitor::initWithMenuItemAssetIDs(GXMenuItem* menuItem,
                                                                                    std::vector<std::string> assetIDs) {
    // Without a control or identifiers there is nothing to watch, so callers must expect null.
    if (!menuItem || assetIDs.empty()) return nullptr;
    auto monitor = pf::make<KRXFeedVideoCacheMonitor>(std::move(assetIDs));
    // The reference is weak because attachToControl hands the monitor to this same control, and a
    // strong one back could form a cycle.
    monitor->_menuItem = pf::Weak<GXMenuItem>(menuItem);
    monitor->startObserving(menuItem);
    monitor->_updateMenuItemText();
    return monitor;
}

pf::Ref<KRXFeedVideoCacheMonitor> KRXFeedVideoCacheMonitor::initWithPosterAssetIDs(GXPosterControl* poster,
                                                                                  std::vector<std::string> assetIDs) {
    if (!poster || assetIDs.empty()) return nullptr;
    auto monitor = pf::make<KRXFeedVideoCacheMonitor>(std::move(assetIDs));
    monitor->_poster = pf::Weak<GXPosterControl>(poster);
    // The originals must be saved before the first update below, which may already replace the
    // title with the loading text. They are what later updates put back.
    monitor->_posterOriginalText = pf::Ref<pf::AttributedString>(poster->title());
    monitor->_posterAlwaysShowTitlesOriginal = poster->alwaysShowTitles();
    monitor->startObserving(poster);
    monitor->_updatePosterText();
    return monitor;
}

pf::Ref<GXMenuItem> KRXFeedVideoCacheMonitor::menuItem() const { return _menuItem.strongRef(); }
pf::Ref<GXPosterControl> KRXFeedVideoCacheMonitor::poster() const { return _poster.strongRef(); }

// Expects {"video-cache-monitor": {"asset-ids": ["12", "34"]}}. Another shape gives an empty list,
// for which the init functions return null; items that are not strings are skipped.
std::vector<std::string> KRXFeedVideoCacheMonitor::assetIDsOfDictionary(const pf::Value& data) {
    std::vector<std::string> ids;
    if (!data.isDictionary()) return ids;
    const pf::Value& monitor = data["video-cache-monitor"];
    if (!monitor.isDictionary()) return ids;
    for (const pf::Value& id : monitor["asset-ids"].arrayValue())
        if (id.isString()) ids.push_back(id.stringValue());
    return ids;
}

// Stores a counted reference to the monitor on its control. The init functions do not do this, so
// their caller either calls it or keeps the returned reference. Nothing happens once the control
// is gone.
void KRXFeedVideoCacheMonitor::attachToControl() {
    GXControl* control = nullptr;
    pf::Ref<GXMenuItem> row = menuItem();
    pf::Ref<GXPosterControl> poster = this->poster();
    if (row)
        control = row.get();
    else if (poster)
        control = poster.get();
    if (control) control->setValueForKey(pf::Value(pf::Ref<pf::Object>(this)), kAttachmentKey);
}

void KRXFeedVideoCacheMonitor::startObserving(const pf::Object* item) {
    auto center = pf::NotificationCenter::defaultCenter();
    // The cache's state change is observed without naming a sender, the item update only for this
    // control. The second is needed because an update of the item may have rewritten the text set
    // here.
    center->addObserverSelectorNameObject(this, &KRXFeedVideoCacheMonitor::_cacheManagerStateChanged,
                                          KRXVideoCacheManagerCachedItemsStatedChanged, nullptr);
    center->addObserverSelectorNameObject(this, &KRXFeedVideoCacheMonitor::_itemUpdated,
                                          KRXFeedControlFactoryItemWasUpdated, item);
}

void KRXFeedVideoCacheMonitor::_cacheManagerStateChanged(pf::Notification*) { applyState(); }
void KRXFeedVideoCacheMonitor::_itemUpdated(pf::Notification*) { applyState(); }

// When a menu item has gone, this takes the poster branch, which returns at once because such a
// monitor never had a poster.
void KRXFeedVideoCacheMonitor::applyState() {
    if (_menuItem.strongRef())
        _updateMenuItemText();
    else
        _updatePosterText();
}

// True only when the item being cached now is one of the named assets, is loading and cannot be
// played yet. The text therefore goes away as soon as the item is ready to play, even if loading
// continues.
bool KRXFeedVideoCacheMonitor::_assetWithAssetIDIsLoading() const {
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    pf::Ref<KRXDataItem> item = cache ? cache->currentlyCachingItem() : nullptr;
    if (!item) return false;
    // The cache's identifier may be a number while the asset IDs are strings, so both are compared
    // as text: 42 matches "42".
    std::optional<std::string> identifier = identifierText(item->valueForProperty(kKRXDataPropertyID));
    if (!identifier) return false;
    bool named = false;
    for (const std::string& id : _assetIDs)
        if (id == *identifier) named = true;
    return named && cache->isItemLoading(item.get()) && !cache->isItemReadyToPlay(item.get());
}

void KRXFeedVideoCacheMonitor::_updateMenuItemText() {
    pf::Ref<GXMenuItem> row = menuItem();
    if (!row) return;
    if (_assetWithAssetIDIsLoading())
        row->setDetailedTextWithAttributes(localizedStoreString("RentalLoading"),
                                           GXThemeInfo::sharedTheme()->loadingVideoMenuItemAttributes());
    else
        row->setDetailedText(std::nullopt);
}

void KRXFeedVideoCacheMonitor::_updatePosterText() {
    pf::Ref<GXPosterControl> poster = this->poster();
    if (!poster) return;
    if (_assetWithAssetIDIsLoading()) {
        poster->setTitle(pf::make<pf::AttributedString>(localizedStoreString("RentalLoading"),
                                                        GXThemeInfo::sharedTheme()->loadingVideoMenuItemAttributes()));
        // Keeps the loading text visible on a poster that would otherwise hide its title at times;
        // the saved setting returns together with the saved title.
        poster->setAlwaysShowTitles(true);
    } else {
        poster->setTitle(_posterOriginalText);
        poster->setAlwaysShowTitles(_posterAlwaysShowTitlesOriginal);
    }
}
