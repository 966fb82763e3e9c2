/*
 * Feeds a grid or a media shelf from a page element or a dictionary; the element is used whenever
 * it is set. A request for an item goes from the list callback to the control cache, then to
 * makeItemControl, which finds the item, has the factory build its control and caches it if
 * caching is on. The grid counts as section 0, so both kinds of list share the same lookups and
 * cache keys. When a page is replaced, the update methods first try to refresh the cached controls
 * and reload the list only if that does not work. Focus events run the element's script in its
 * document's JavaScript context.
 */
#include "channels/screens/KRXFeedDataSource.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedShelfSectionElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "merchants/GXMerchant.h"
#include "platform/base/IndexPath.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPosterControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMediaShelfView.h"

namespace {

// Posters of an action collection taller than this (design points) show the large placeholder.
constexpr float kLargePlaceholderMinimumHeight = 200;

// Empty for a grid, any other element and null, because dynamic_cast of a null pointer gives null.
std::vector<pf::Ref<KRXFeedElement>> sectionsOf(const KRXFeedElement* element) {
    if (auto* shelf = dynamic_cast<const KRXFeedShelfElement*>(element)) return shelf->sections();
    return {};
}

// A grid ignores the section number and gives its whole list. For a shelf, a section out of range,
// or one that is not a shelf section element, gives an empty list.
std::vector<pf::Ref<KRXFeedElement>> itemsOf(const KRXFeedElement* element, int32_t section) {
    if (auto* grid = dynamic_cast<const KRXFeedGridElement*>(element)) return grid->gridItems();
    const std::vector<pf::Ref<KRXFeedElement>> sections = sectionsOf(element);
    if (section < 0 || size_t(section) >= sections.size()) return {};
    auto* shelfSection = dynamic_cast<const KRXFeedShelfSectionElement*>(sections[size_t(section)].get());
    return shelfSection ? shelfSection->shelfItems() : std::vector<pf::Ref<KRXFeedElement>>{};
}

// A grid is one section even when it has no items; a null element has none.
int32_t sectionCountOf(const KRXFeedElement* element) {
    if (dynamic_cast<const KRXFeedGridElement*>(element)) return 1;
    return int32_t(sectionsOf(element).size());
}

bool isMoviePoster(const std::string& type) { return type == "movie-poster" || type == "moviePoster"; }

pf::Value sectionTitleAttributes() {
    return pf::Value::dictionary({{GXFontNameKey, pf::Value(GXFontNameForStyle(0))},
                                  {GXFontPointSizeKey, pf::Value(21.0)},
                                  {PFForegroundColorKey, pf::Value(pf::Ref<pf::Object>(GXColorWhite()))},
                                  {GXTextAlignmentKey, pf::Value(int64_t(0))},
                                  {GXLineBreakModeKey, pf::Value(int64_t(4))},
                                  {GXShadowOffsetKey, pf::Value::dictionary({{"width", 0.0}, {"height", -2.0}})}});
}

}  // namespace

// Only the element sets the merchant here. With a null element the source falls back to its
// dictionary, which is empty.
KRXFeedDataSource::KRXFeedDataSource(pf::Ref<KRXFeedElement> element, std::optional<std::string> templateName)
    : _feedElement(std::move(element)), _templateName(std::move(templateName)) {
    if (_feedElement) _merchant = _feedElement->merchant();
}

// The merchant is looked up from _data, not from the moved parameter. This relies on _data being
// declared before _merchant in the class, as members are initialised in declaration order.
KRXFeedDataSource::KRXFeedDataSource(pf::Value data, std::optional<std::string> templateName)
    : _data(std::move(data)), _merchant(GXMerchant::merchantForObject(_data)), _templateName(std::move(templateName)) {}

float KRXFeedDataSource::itemHeight() const { return float(KRXNormToHeight(_itemHeight)); }
// Must use the conversion that itemHeight() undoes, since only the normalised number is stored.
void KRXFeedDataSource::setItemHeight(float height) {
    _itemHeight = KRXNormFromHeight(height, kKRXReferenceResolutionScreen);
}

// Items

std::vector<pf::Ref<KRXFeedElement>> KRXFeedDataSource::elementSections() const { return sectionsOf(_feedElement.get()); }

std::vector<pf::Ref<KRXFeedElement>> KRXFeedDataSource::elementItemsOfSection(int32_t section) const {
    return itemsOf(_feedElement.get(), section);
}

// Null when the section or the index is out of range, so callers test the result instead of
// checking bounds first.
pf::Ref<KRXFeedElement> KRXFeedDataSource::elementItem(int32_t section, int32_t index) const {
    const std::vector<pf::Ref<KRXFeedElement>> items = elementItemsOfSection(section);
    return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : nullptr;
}

// A flat "items" list serves every section; otherwise each section brings its own.
pf::Value KRXFeedDataSource::dictionaryItemsOfSection(int32_t section) const {
    // The key's presence decides, not its contents: a dictionary with both "items" and "sections"
    // shows the flat list in every section.
    if (_data.containsKey("items")) return _data["items"];
    if (section < 0) return pf::Value();
    return _data["sections"][size_t(section)]["items"];
}

// A dictionary has at least one section, so a flat "items" list without "sections" is still shown:
// max(1, 0) gives 1, while three sections give 3. An element may report 0.
int32_t KRXFeedDataSource::sectionCount() const {
    if (_feedElement) return sectionCountOf(_feedElement.get());
    return std::max<int32_t>(1, int32_t(_data["sections"].count()));
}

int32_t KRXFeedDataSource::itemCountOfSection(int32_t section) const {
    if (_feedElement) return int32_t(elementItemsOfSection(section).size());
    return int32_t(dictionaryItemsOfSection(section).count());
}

// No identifier for a missing element item, or for a dictionary item whose identifier is not a
// string.
std::optional<std::string> KRXFeedDataSource::itemIDAt(int32_t section, int32_t index) const {
    if (_feedElement) {
        pf::Ref<KRXFeedElement> item = elementItem(section, index);
        return item ? item->identifier() : std::nullopt;
    }
    if (index < 0) return std::nullopt;
    const pf::Value& identifier = dictionaryItemsOfSection(section)[size_t(index)]["identifier"];
    return identifier.isString() ? std::optional<std::string>(identifier.stringValue()) : std::nullopt;
}

// Only grid and shelf elements carry a focus script. A dictionary page has no element, so its
// focus events run nothing.
std::optional<std::string> KRXFeedDataSource::onItemFocusedScript() const {
    if (auto* grid = dynamic_cast<KRXFeedGridElement*>(_feedElement.get())) return grid->onItemFocused();
    if (auto* shelf = dynamic_cast<KRXFeedShelfElement*>(_feedElement.get())) return shelf->onItemFocused();
    return std::nullopt;
}

// Controls

void KRXFeedDataSource::installInitialConfig() {
    // Clearing the stored config after use makes this a one-time step, so it can be called on
    // every item request without setting the factory back again.
    if (!_initialControlFactoryConfig) return;
    KRXFeedControlFactory::saveAndSetConfigAutoRestore(*_initialControlFactoryConfig, true);
    _initialControlFactoryConfig.reset();
}

// The flag is checked on reading as well as on storing. Controls cached earlier stay in the map
// when caching is switched off, but are not handed out.
pf::Ref<GXControl> KRXFeedDataSource::cachedControl(int32_t section, int32_t index) const {
    if (!_cacheControls) return nullptr;
    auto found = _cachedControlsByIndexPath.find({section, index});
    return found == _cachedControlsByIndexPath.end() ? nullptr : found->second;
}

void KRXFeedDataSource::_cacheControlSectionIndex(const pf::Ref<GXControl>& control, int32_t section, int32_t index) {
    if (_cacheControls && control) _cachedControlsByIndexPath[{section, index}] = control;
}

// Makes a new control without looking in the cache; callers do that first. The item's type is kept
// from either source because the placeholder choice below needs it. Null when the item is missing
// or the factory makes nothing, and then nothing is cached.
pf::Ref<GXControl> KRXFeedDataSource::makeItemControl(int32_t section, int32_t index, float availableHeight) {
    pf::Ref<GXControl> control;
    std::string type;
    if (_feedElement) {
        pf::Ref<KRXFeedElement> item = elementItem(section, index);
        if (!item) return nullptr;
        type = item->type();
        control = KRXFeedControlFactory::controlForFeedElementTemplateName(*item, _templateName);
    } else {
        if (index < 0) return nullptr;
        const pf::Value& item = dictionaryItemsOfSection(section)[size_t(index)];
        if (item.isNull()) return nullptr;
        type = item["type"].stringValue();
        control = KRXFeedControlFactory::controlForDictionaryMerchantTemplateName(item, _merchant, _templateName);
    }
    if (!control) return nullptr;
    // All three conditions must hold, and the height must be strictly greater than the scaled
    // limit: where scaling leaves points unchanged, 200 keeps the usual image and 201 gets the
    // large one. A grid passes its item height, which is 0 until known, so it gets the large image
    // only after a height was set.
    if (_templateName == "action-collection" && isMoviePoster(type) &&
        availableHeight > GXScaleHeightToScreen(kLargePlaceholderMinimumHeight)) {
        // The factory chooses the control's class, so a movie item need not come back as a poster
        // control.
        if (auto* poster = dynamic_cast<GXPosterControl*>(control.get()))
            poster->setDefaultImage(GXThemeInfo::sharedTheme()->storeRentalPlaceholderImageLarge());
    }
    _cacheControlSectionIndex(control, section, index);
    return control;
}

// Grid

std::optional<int32_t> KRXFeedDataSource::numberOfItemsInGrid(GXGridView&) { return itemCountOfSection(0); }

std::optional<int32_t> KRXFeedDataSource::numberOfColumnsInGrid(GXGridView&) { return _gridColumnCount; }

std::optional<pf::Ref<GXControl>> KRXFeedDataSource::gridItemAtIndex(GXGridView&, int32_t index) {
    // The config has to be in place before makeItemControl calls the factory. The shelf does this
    // after its cache lookup instead, which still comes before any control is made.
    installInitialConfig();
    if (pf::Ref<GXControl> cached = cachedControl(0, index)) return cached;
    // An item that cannot be made gives a filled optional holding a null control, not an empty
    // optional.
    return makeItemControl(0, index, itemHeight());
}

std::optional<std::string> KRXFeedDataSource::gridItemIDAtIndex(GXGridView&, int32_t index) { return itemIDAt(0, index); }

// Searches from the front, so the first of several items with the same identifier wins. Items
// without an identifier never match, as an empty optional is not equal to a string.
std::optional<int32_t> KRXFeedDataSource::gridIndexForItemID(GXGridView&, const std::string& identifier) {
    const int32_t count = itemCountOfSection(0);
    for (int32_t index = 0; index < count; ++index)
        if (itemIDAt(0, index) == identifier) return index;
    return GXNotFound;
}

// Unless items vary, the first item asked decides the height of all.
std::optional<float> KRXFeedDataSource::gridHeightForItemAtIndex(GXGridView&, int32_t index) {
    // With uniform items, once the first one has measured 150, every later index gets the stored
    // 150 without being looked up. With variable items this shortcut is skipped and each call
    // measures.
    if (!_usesVariableItemHeight && _itemHeight != 0) return itemHeight();
    float height = 0;
    if (_feedElement) {
        pf::Ref<KRXFeedElement> item = elementItem(0, index);
        // A missing item stores nothing and gets the current height, so it cannot replace a height
        // already measured.
        if (!item) return itemHeight();
        height = KRXFeedControlFactory::preferredHeightForElement(*item);
    } else {
        if (index < 0) return itemHeight();
        const pf::Value& item = dictionaryItemsOfSection(0)[size_t(index)];
        if (item.isNull()) return itemHeight();
        height = KRXFeedControlFactory::preferredHeightForDictionary(item);
    }
    // Stored for variable items too, so itemHeight() then holds the latest measurement, which
    // gridItemAtIndex passes on as the available height.
    setItemHeight(height);
    return height;
}

// A grid position is a path of one number, which later tells it from a shelf's section and row.
// The answer is true whether or not a script ran.
bool KRXFeedDataSource::gridDidFocusItemAtIndex(GXGridView&, int32_t index) {
    if (std::optional<std::string> script = onItemFocusedScript())
        _onItemFocusedIndexPath(*script, *pf::IndexPath::make(std::vector<int32_t>{index}));
    return true;
}

// Shelf

std::optional<int32_t> KRXFeedDataSource::numberOfSectionsInMediaShelf(GXMediaShelfView&) { return sectionCount(); }

// A shelf section is a single row, so its column count is its item count.
std::optional<int32_t> KRXFeedDataSource::mediaShelfNumberOfColumnsInSection(GXMediaShelfView&, int32_t section) {
    return itemCountOfSection(section);
}

std::optional<pf::Ref<GXControl>> KRXFeedDataSource::mediaShelfItemAtIndexPath(GXMediaShelfView& shelf,
                                                                               const pf::IndexPath& indexPath) {
    if (pf::Ref<GXControl> cached = cachedControl(indexPath.section(), indexPath.row())) return cached;
    installInitialConfig();
    // The height available to a shelf item is the shelf's own at this moment, not the stored item
    // height that the grid uses.
    return makeItemControl(indexPath.section(), indexPath.row(), float(shelf.bounds().size.height));
}

std::optional<std::string> KRXFeedDataSource::mediaShelfItemIDForIndexPath(GXMediaShelfView&,
                                                                           const pf::IndexPath& indexPath) {
    return itemIDAt(indexPath.section(), indexPath.row());
}

// Searches section by section and stops at the first match. Not found is a filled optional holding
// a null path, where the grid answers with a number.
std::optional<pf::Ref<pf::IndexPath>> KRXFeedDataSource::mediaShelfIndexPathForItemID(GXMediaShelfView&,
                                                                                      const std::string& identifier) {
    const int32_t sections = sectionCount();
    for (int32_t section = 0; section < sections; ++section) {
        const int32_t count = itemCountOfSection(section);
        for (int32_t column = 0; column < count; ++column)
            if (itemIDAt(section, column) == identifier) return pf::IndexPath::make(section, column);
    }
    return pf::Ref<pf::IndexPath>();
}

std::optional<pf::Ref<GXControl>> KRXFeedDataSource::mediaShelfSectionHeaderForSection(GXMediaShelfView&,
                                                                                       int32_t section) {
    // The header is a divider from the section before, so the first section and empty ones have
    // none. Sections of 4, 0 and 3 items get a single divider, ahead of the third.
    if (section == 0 || itemCountOfSection(section) == 0) return pf::Ref<GXControl>();
    return pf::Ref<GXControl>(pf::make<GXVerticalDividerControl>());
}

std::optional<pf::Ref<GXControl>> KRXFeedDataSource::mediaShelfTitleForSectionAtIndex(GXMediaShelfView&,
                                                                                      int32_t section) {
    std::optional<std::string> title;
    if (_feedElement) {
        const std::vector<pf::Ref<KRXFeedElement>> sections = elementSections();
        if (section >= 0 && size_t(section) < sections.size())
            if (auto* shelfSection = dynamic_cast<KRXFeedShelfSectionElement*>(sections[size_t(section)].get()))
                title = shelfSection->title();
    } else if (section >= 0) {
        const pf::Value& text = _data["sections"][size_t(section)]["title"];
        if (text.isString()) title = text.stringValue();
    }
    // Only an absent title gives no control; an empty string in a dictionary still makes a text
    // control.
    if (!title) return pf::Ref<GXControl>();
    auto control = pf::make<GXTextControl>();
    control->setTextWithAttributes(*title, sectionTitleAttributes());
    return pf::Ref<GXControl>(control);
}

void KRXFeedDataSource::mediaShelfDidFocusItemAtIndexPath(GXMediaShelfView&, const pf::IndexPath& indexPath) {
    if (std::optional<std::string> script = onItemFocusedScript()) _onItemFocusedIndexPath(*script, indexPath);
}

// Focus script

void KRXFeedDataSource::_onItemFocusedIndexPath(const std::string& script, const pf::IndexPath& indexPath) {
    pf::Value argument = pf::Value::array();
    // The script sees the shape of the list: grid item 5 arrives as [5], and row 3 of shelf
    // section 1 as [1, 3].
    if (indexPath.length() == 1) {
        argument.append(indexPath.indexAtPosition(0));
    } else {
        argument.append(indexPath.section());
        argument.append(indexPath.row());
    }
    KRXFeedRunItemFocusedScript(_feedElement.get(), script, argument);
}

void KRXFeedRunItemFocusedScript(KRXFeedElement* element, const std::string& script, const pf::Value& indexPath) {
    // The context is reached through the element's document, and a null at any step ends the call
    // quietly.
    pf::Ref<KRXFeedDocument> document = element ? element->ownerDocument() : nullptr;
    pf::Ref<KRXJSContext> context = document ? document->javaScriptContext() : nullptr;
    if (!context) return;
    // Script and argument are captured by value, so the closure does not depend on the caller's
    // references whenever evaluate runs it.
    context->evaluate([script, argument = indexPath](JSContextRef js) {
        JSValueRef exception = nullptr;
        // JavaScript's Function constructor takes parameter names first and the body last, so the
        // list ["indexPath", script] yields a function whose body is the script and whose one
        // parameter is indexPath.
        JSObjectRef constructor = KRXObjectRefForPath(js, "Function");
        pf::Value parameters = pf::Value::array();
        parameters.append("indexPath");
        parameters.append(script);
        JSObjectRef function = constructor ? KRXJSObjectCallAsConstructor(js, constructor, parameters, &exception) : nullptr;
        // Reached for a script that does not compile and also when the constructor was not found;
        // in that case there is no exception and the logged text is empty.
        if (!function) {
            _KRXLog(3, kKRXJSLogComponent, "Exception while compiling onItemFocused script. %@",
                    exception ? KRXYXStringFromException(js, exception) : std::string());
            return;
        }
        JSValueRef list = KRXJSValueFromYXObject(js, argument, &exception);
        // Skipped if the argument could not be converted. A null this object makes JavaScriptCore
        // use the global object, and the script's return value is dropped.
        if (list) JSObjectCallAsFunction(js, function, nullptr, 1, &list, &exception);
        // One check covers both the conversion and the call, as they share the exception variable.
        if (exception)
            _KRXLog(3, kKRXJSLogComponent, "Exception while executing onItemFocused script. %@",
                    KRXYXStringFromException(js, exception));
    });
}

// Updates in place

bool KRXFeedDataSource::refreshCachedControlsInPlace(const pf::Ref<KRXFeedElement>& element) {
    // Goes through the cached controls only, matching each by section and index to an item of the
    // new element, while _feedElement is still the old one. An empty cache answers true.
    for (const auto& [key, control] : _cachedControlsByIndexPath) {
        const std::vector<pf::Ref<KRXFeedElement>> items = itemsOf(element.get(), key.first);
        if (key.second < 0 || size_t(key.second) >= items.size()) return false;
        pf::Ref<GXControl> updated = KRXFeedControlFactory::updateControlWithFeedElementTemplateName(
            *control, *items[size_t(key.second)], _templateName);
        // The list may be showing the old control, so a different one from the factory cannot
        // simply take its place. Controls updated before this point stay changed, which does not
        // matter because the caller then drops the cache and reloads.
        if (updated != control) return false;
    }
    return true;
}

namespace {

// Compares counts only, not identifiers or types. Sections of 3 and 5 items match another 3 and 5,
// but not 4 and 4, although both total 8. Section counts are compared first, so the loop uses
// section numbers that both elements have.
bool sameShape(const KRXFeedElement* before, const KRXFeedElement* after) {
    const int32_t sections = sectionCountOf(before);
    if (sections != sectionCountOf(after)) return false;
    for (int32_t section = 0; section < sections; ++section)
        if (itemsOf(before, section).size() != itemsOf(after, section).size()) return false;
    return true;
}

}  // namespace

// The list asks for the new page's items while it reloads, so the new element is in place first.
void KRXFeedDataSource::updateShelfWithFeedElement(GXMediaShelfView& shelf, const pf::Ref<KRXFeedElement>& element) {
    if (!element || element == _feedElement) return;
    // The shape is tested first, and a difference skips the refresh, since cached positions would
    // no longer line up with the new items.
    const bool reload = !sameShape(_feedElement.get(), element.get()) || !refreshCachedControlsInPlace(element);
    _feedElement = element;
    if (!reload) return;
    // Cleared before the reload; otherwise the list would be given controls made for the old page.
    _cachedControlsByIndexPath.clear();
    // The selection has to be saved before reloadData and restored after it, so that the focused
    // item survives the reload.
    shelf.updatePersistentSavedSelection();
    shelf.reloadData();
    shelf.restorePersistentSavedSelection();
}

void KRXFeedDataSource::updateGridWithFeedElement(GXGridView& grid, const pf::Ref<KRXFeedElement>& element) {
    if (!element || element == _feedElement) return;
    // Follows the same steps as the shelf. If the source had no element before, the old shape
    // counts 0 sections against the grid element's 1, so the grid reloads and the element takes
    // over from the dictionary.
    const bool reload = !sameShape(_feedElement.get(), element.get()) || !refreshCachedControlsInPlace(element);
    _feedElement = element;
    if (!reload) return;
    _cachedControlsByIndexPath.clear();
    grid.updatePersistentSavedSelection();
    grid.reload();
    grid.restorePersistentSavedSelection();
}
