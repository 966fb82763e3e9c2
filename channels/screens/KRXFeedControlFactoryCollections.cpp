// The collection makers of channel pages: grids, paged grids, shelves and adorned shelves. Each
// makes the view and its data source, derives its layout (columns, margins, gaps, item height)
// from the screen's template and the type of the first item, and leaves the items themselves to
// the data source, which asks the factory again as the view needs them.

#include "channels/pages/GXAdornedMediaShelfView.h"
#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedAdornedShelfElement.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedPagedGridElement.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedShelfSectionElement.h"
#include "channels/screens/KRXFeedCollectionLayout.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/screens/KRXFeedPagedGridDataSource.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPagedView.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/foundation/CollectionGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/window/GXWindow.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMediaShelfView.h"

#include <array>
#include <climits>
#include <cmath>
#include <limits>

namespace {

using F = KRXFeedControlFactory;

// Marks a measure the layout leaves at the view's own default. Zero cannot serve, because some
// gaps really are 0. NaN is unequal even to itself, so test for it with std::isnan and never with
// ==.
constexpr float kNotSet = std::numeric_limits<float>::quiet_NaN();

// Templates and item types come in two spellings, hyphenated and camel-case, and the helpers below
// that list both let either form of a page match.
bool inListScrollerSplit() { return KRXFeedInTemplate({"list-scroller-split", "listScrollerSplit"}); }
bool inActionCollection() { return KRXFeedInTemplate({"action-collection"}); }
bool inShelfList() { return KRXFeedInTemplate({"shelf-list", "shelfList"}); }

// Compares whole names with exact case; an empty type, as left by a collection without items,
// matches none of the names used here.
bool typeIs(const std::string& type, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (type == name) return true;
    return false;
}
bool isMovie(const std::string& type) { return typeIs(type, {"movie-poster", "moviePoster"}); }
bool isSquare(const std::string& type) { return typeIs(type, {"square-poster", "squarePoster"}); }
bool is16By9(const std::string& type) { return typeIs(type, {"16By9-poster", "sixteenByNinePoster"}); }
bool is4By3(const std::string& type) { return typeIs(type, {"4By3-poster", "fourByThreePoster"}); }
bool isGolden(const std::string& type) { return typeIs(type, {"golden-ratio-poster", "goldenPoster"}); }
bool isUserPoster(const std::string& type) { return type == "parvel-user-poster"; }
bool isActionButton(const std::string& type) {
    return typeIs(type, {"actionButton", "dashedActionButton", "action-button"});
}

float scaledHeight(float value) { return GXScaleHeightToScreen(value); }
float scaledWidth(float value) { return GXScaleWidthToScreen(value); }

// A count from the page: below 1 means the page left it to us.
int32_t pageColumnCount(int64_t count) { return count < 1 ? 7 : int32_t(std::min<int64_t>(count, INT32_MAX)); }

}  // namespace

// MARK: What the layout depends on

KRXFeedCollectionShape KRXFeedCollectionShape::ofGrid(KRXFeedElement& element) {
    // An element that is not a grid returns the default shape, with no first item for the layout
    // rules to go by.
    KRXFeedCollectionShape shape;
    auto* grid = dynamic_cast<KRXFeedGridElement*>(&element);
    if (!grid) return shape;
    shape.columnCount = grid->columnCount();
    shape.itemCount = int64_t(grid->gridItems().size());
    if (!grid->gridItems().empty()) shape.readFirstItem(*grid->gridItems().front());
    return shape;
}

// Missing or malformed "items" leave the item count and first item at their defaults, while the
// column count is still read. The first item alone decides the type-dependent layout, so a mixed
// grid is laid out as if all its items were like the first.
KRXFeedCollectionShape KRXFeedCollectionShape::ofGrid(const pf::Value& dictionary) {
    KRXFeedCollectionShape shape;
    shape.columnCount = KRXFeedIntegerForKey(dictionary, "column-count");
    const pf::Value& items = dictionary["items"];
    if (items.isArray()) {
        shape.itemCount = int64_t(items.count());
        if (items.count() > 0) shape.readFirstItem(items[0]);
    }
    return shape;
}

KRXFeedCollectionShape KRXFeedCollectionShape::ofShelf(KRXFeedElement& element) {
    KRXFeedCollectionShape shape;
    auto* shelf = dynamic_cast<KRXFeedShelfElement*>(&element);
    if (!shelf) return shape;
    shape.columnCount = shelf->columnCount();
    bool first = true;
    for (const pf::Ref<KRXFeedElement>& section : shelf->sections()) {
        auto* items = dynamic_cast<KRXFeedShelfSectionElement*>(section.get());
        if (!items) continue;
        // The count runs over all sections while the type comes from the first one: sections of 4
        // and 6 items give a count of 10.
        shape.itemCount += int64_t(items->shelfItems().size());
        // The first item is the first of the first section, even when that section is empty.
        if (first && !items->shelfItems().empty()) shape.readFirstItem(*items->shelfItems().front());
        first = false;
    }
    return shape;
}

// "items" wins over "sections" whenever it is an array, even an empty one. The first item and the
// count follow that same order, so both describe the same source.
KRXFeedCollectionShape KRXFeedCollectionShape::ofShelf(const pf::Value& dictionary) {
    KRXFeedCollectionShape shape;
    shape.columnCount = KRXFeedIntegerForKey(dictionary, "column-count");
    const pf::Value items = KRXFeedShelfItems(dictionary);
    if (items.isArray() && items.count() > 0) shape.readFirstItem(items[0]);
    // Needs the type read just above: it is true only when there is no "items" array and a typed
    // first item was found in the sections. The column count rule for golden posters depends on
    // it.
    shape.firstFromSections = !dictionary["items"].isArray() && !shape.firstType.empty();
    if (dictionary["items"].isArray()) {
        shape.itemCount = int64_t(dictionary["items"].count());
    } else if (dictionary["sections"].isArray()) {
        const pf::Value& sections = dictionary["sections"];
        for (size_t i = 0; i < sections.count(); ++i)
            if (sections[i]["items"].isArray()) shape.itemCount += int64_t(sections[i]["items"].count());
    }
    return shape;
}

// Related, featured and subtitle are known only for posters; another kind of item leaves those
// flags at their defaults and the shape carries just its type.
void KRXFeedCollectionShape::readFirstItem(KRXFeedElement& item) {
    firstElement = &item;
    firstType = item.type();
    if (auto* poster = dynamic_cast<KRXFeedPosterElement*>(&item)) {
        firstRelated = poster->related();
        firstFeatured = poster->featured();
        firstHasSubtitle = poster->subtitle() && !poster->subtitle()->empty();
    }
}

void KRXFeedCollectionShape::readFirstItem(const pf::Value& item) {
    firstDictionary = item;
    firstType = item["type"].stringValue();
    firstRelated = item["related"].boolValue();
    firstFeatured = item["is-featured"].boolValue();
    const pf::Value& subtitle = item["subtitle"];
    // An empty subtitle counts as none, as in the element form, so both forms of a page get the
    // same vertical gap.
    firstHasSubtitle = subtitle.isString() && !subtitle.stringValue().empty();
}

// Returns the items of the first section only when there is no "items" array. The result can be
// null or something other than an array, so callers check before indexing.
pf::Value KRXFeedShelfItems(const pf::Value& dictionary) {
    if (dictionary["items"].isArray()) return dictionary["items"];
    const pf::Value& sections = dictionary["sections"];
    if (sections.isArray() && sections.count() > 0) return sections[0]["items"];
    return pf::Value();
}

// MARK: Grid layout

int32_t KRXFeedGridColumnCount(const KRXFeedCollectionShape& shape) {
    // A count below 1 becomes 7 here.
    int32_t count = pageColumnCount(shape.columnCount);
    // An action collection never keeps more columns than it has items: 7 columns and 3 items give
    // 3, which then selects the 3-column margins and sizes. The cast cannot overflow, since the
    // item count is no larger than count in this branch.
    if (inActionCollection() && count >= shape.itemCount) count = int32_t(shape.itemCount);
    // An empty action collection brings the count down to 0; this keeps it at 1 or more.
    return std::max(count, 1);
}

float KRXFeedGridLeftMargin(const KRXFeedCollectionShape& shape) {
    return isUserPoster(shape.firstType) ? 0.018f : kNotSet;
}

// The template is tested before the general type rules, so a list-scroller split or an action
// collection returns its own value or kNotSet and never falls through to the margins below.
float KRXFeedGridVerticalMargin(const KRXFeedCollectionShape& shape) {
    const std::string& type = shape.firstType;
    if (inListScrollerSplit()) return is16By9(type) ? 0.0112f : kNotSet;
    if (inActionCollection()) {
        if (type != "movie-poster") return kNotSet;
        // Uses the corrected column count, not the page's. Two movie posters on a page that names
        // no count give 2 columns and a margin of 0.269, while 3 give 0.139: fewer columns leave
        // wider margins.
        const int32_t columns = KRXFeedGridColumnCount(shape);
        return columns == 2 ? 0.269f : columns == 3 ? 0.139f : 0.06f;
    }
    if (is16By9(type) || is4By3(type) || isMovie(type) || isUserPoster(type)) return 0.05f;
    if (isSquare(type)) return 0.045f;
    return kNotSet;
}

// Gives screen-scaled units, which makeGrid normalises before handing them to the view. The 0 for
// an action collection's movie posters is a real gap and is applied, unlike kNotSet.
float KRXFeedGridVerticalGap(const KRXFeedCollectionShape& shape) {
    const std::string& type = shape.firstType;
    if (inActionCollection()) return type == "movie-poster" ? 0 : kNotSet;
    if (is16By9(type) || is4By3(type)) return scaledHeight(20);
    if (isSquare(type)) return KRXFeedInTemplate({"list-scroller-split"}) ? 0 : scaledHeight(23);
    // Posters with a subtitle sit closer together, 9 against 25 before scaling. Only the first
    // item is asked, so it sets the gap for every row.
    if (isMovie(type)) return scaledHeight(shape.firstHasSubtitle ? 9 : 25);
    if (isUserPoster(type)) return scaledHeight(24);
    return kNotSet;
}

namespace {
// An action collection's movie grids size by their column count: 2 or 3, 4, 5, 6, others.
float byActionColumns(int32_t columns, std::array<float, 5> values) {
    // Counts of 2 and 3 share a size. One column and anything above 6 take the last value.
    switch (columns) {
    case 2:
    case 3: return values[0];
    case 4: return values[1];
    case 5: return values[2];
    case 6: return values[3];
    default: return values[4];
    }
}
}  // namespace

// Works together with the horizontal gap below: both pick from their lists by the same column
// count, so a 5-column grid gets height 325 and gap 55 before scaling. Change the two lists
// together.
float KRXFeedGridItemHeight(const KRXFeedCollectionShape& shape) {
    if (!inActionCollection() || shape.firstType != "movie-poster") return kNotSet;
    return scaledHeight(byActionColumns(KRXFeedGridColumnCount(shape), {460, 412, 325, 268, 229}));
}

float KRXFeedGridHorizontalGap(const KRXFeedCollectionShape& shape) {
    if (!inActionCollection() || shape.firstType != "movie-poster") return kNotSet;
    return scaledWidth(byActionColumns(KRXFeedGridColumnCount(shape), {78, 70, 55, 45, 38}));
}

// MARK: Shelf layout

int32_t KRXFeedShelfColumnCount(const KRXFeedCollectionShape& shape) {
    // Starts from the same default of 7 as a grid, but an action collection does not cut a shelf's
    // count down to its number of items.
    int32_t count = pageColumnCount(shape.columnCount);
    // A dictionary's golden shelf list narrows only when its golden posters are in its "items".
    if (inShelfList() && isGolden(shape.firstType) && !shape.firstFromSections) count = int32_t(std::min<int64_t>(shape.itemCount, 2));
    // A golden shelf list without items would otherwise give 0 columns.
    return std::max(count, 1);
}

// The tests run from the narrowest case to the widest: template first, then the first item.
// Related is asked before featured, so an item that is both gets 0.05547.
float KRXFeedShelfCoverFlowMargin(const KRXFeedCollectionShape& shape) {
    if (inShelfList()) return isGolden(shape.firstType) ? 0.11f : 0.05f;
    if (inActionCollection()) {
        if (shape.firstType != "movie-poster") return 0.05f;
        const int32_t columns = KRXFeedShelfColumnCount(shape);
        return columns == 2 ? 0.269f : columns == 3 ? 0.139f : 0.06f;
    }
    if (shape.firstRelated) return 0.05547f;
    if (shape.firstFeatured) return 0.057f;
    return 0.05f;
}

// Returns screen-scaled units, and 0 where no rule applies; a shelf has no kNotSet case, so
// layOutShelf always sets the gap. An action collection with 4 movie columns gives 70 before
// scaling, 2 or 3 give 78 and other counts 55.
float KRXFeedShelfHorizontalGap(const KRXFeedCollectionShape& shape) {
    if (inActionCollection()) {
        if (shape.firstType != "movie-poster") return 0;
        const int32_t columns = KRXFeedShelfColumnCount(shape);
        return scaledWidth(columns == 4 ? 70 : columns == 2 || columns == 3 ? 78 : 55);
    }
    if (inShelfList()) return isGolden(shape.firstType) ? scaledWidth(70) : 0;
    if (isActionButton(shape.firstType)) return scaledWidth(23);
    if (shape.firstRelated) return scaledWidth(33);
    return 0;
}

bool KRXFeedShelfIgnoresLoadAndDisplayOnDemand(const KRXFeedCollectionShape& shape) {
    return inShelfList() || inActionCollection() || shape.firstRelated;
}

// Only movie posters in an action collection have fixed heights. Any other shelf is as high as the
// factory prefers for its first item, and one without a first item is 0 high.
float KRXFeedShelfHeight(const KRXFeedCollectionShape& shape) {
    if (inActionCollection() && shape.firstType == "movie-poster") {
        const int32_t columns = KRXFeedShelfColumnCount(shape);
        return scaledHeight(columns == 4 ? 412 : columns == 2 || columns == 3 ? 460 : 325);
    }
    // The element form is tried first, then the dictionary; a shape is filled from one form of
    // page, so at most one of them is present.
    if (shape.firstElement) return F::preferredHeightForElement(*shape.firstElement);
    if (shape.firstDictionary.isDictionary()) return F::preferredHeightForDictionary(shape.firstDictionary);
    return 0;
}

// MARK: Makers

namespace {

// The view keeps what feeds it: lists hold their data sources and delegates weakly.
void tieToView(GXControl& view, const pf::Ref<pf::Object>& object, const char* key) {
    view.setValueForKey(pf::Value(object), key);
}

// Gives the source the factory's configuration and merchant as they are now, because it asks the
// factory for items later, when the view needs them.
pf::Ref<KRXFeedDataSource> collectionDataSource(pf::Ref<KRXFeedDataSource> source) {
    source->setInitialControlFactoryConfig(F::config());
    source->setMerchant(F::currentMerchant());
    return source;
}

// Applies the layout rules to a new grid and connects it to its source. Each optional measure is
// set only if its rule gives a number, so the view's defaults survive elsewhere.
pf::Ref<GXControl> makeGrid(pf::Ref<KRXFeedDataSource> source, const KRXFeedCollectionShape& shape,
                            const std::optional<std::string>& identifier, int32_t defaultFocusIndex) {
    // The source needs the column count as well as the view's layout, and takes it from the same
    // rule that the heights and gaps use.
    source->setGridColumnCount(KRXFeedGridColumnCount(shape));
    auto grid = pf::make<GXGridView>();
    if (float margin = KRXFeedGridVerticalMargin(shape); !std::isnan(margin)) grid->setVerticalMargins(margin);
    if (float margin = KRXFeedGridLeftMargin(shape); !std::isnan(margin)) grid->setLeftMargin(margin);
    if (float gap = KRXFeedGridVerticalGap(shape); !std::isnan(gap))
        grid->setVerticalGap(float(KRXNormFromHeight(gap, kKRXReferenceResolutionScreen)));
    // The item height goes to the data source as scaled units, while the gaps go to the grid
    // normalised against the reference resolution. Keep the two kinds of value apart.
    if (float height = KRXFeedGridItemHeight(shape); !std::isnan(height)) source->setItemHeight(height);
    if (float gap = KRXFeedGridHorizontalGap(shape); !std::isnan(gap))
        grid->setHorizontalGap(float(KRXNormFromWidth(gap, kKRXReferenceResolutionScreen)));
    grid->setNavigationBehavior(1);
    grid->setDelegate(pf::IWeak<GXGridViewDelegate>(source));
    grid->setDataSource(pf::IWeak<GXGridViewDataSource>(source));
    grid->setIdentifier(identifier.value_or(""));
    // The same source is both delegate and data source, and the grid holds it weakly in both
    // roles. This tie keeps it alive after the function's own reference is gone.
    tieToView(*grid, source, kKRXFeedCollectionDataSourceKey);
    // Has to follow the general setting above, since it replaces the navigation behaviour for this
    // template.
    if (inListScrollerSplit()) {
        grid->setNavigationBehavior(0);
        grid->setIgnoreDirectionalInfoForFocus(true);
    }
    grid->setDefaultFocusIndex(defaultFocusIndex);
    return grid;
}

// Shared by plain and adorned shelves, so a layout change here reaches both. An unset identifier
// becomes an empty text.
void layOutShelf(GXMediaShelfView& shelf, const KRXFeedCollectionShape& shape, const std::optional<std::string>& identifier,
                 bool centered) {
    shelf.setColumnCount(KRXFeedShelfColumnCount(shape));
    shelf.setCoverflowMargin(KRXFeedShelfCoverFlowMargin(shape));
    shelf.setHorizontalGap(KRXNormFromWidth(KRXFeedShelfHorizontalGap(shape), kKRXReferenceResolutionScreen));
    shelf.setIdentifier(identifier.value_or(""));
    shelf.setCentered(centered);
    if (KRXFeedShelfIgnoresLoadAndDisplayOnDemand(shape)) shelf.setIgnoreLoadAndDisplayOnDemand();
}

// The tie belongs with the two weak links: without it the source could be released as soon as the
// maker returns, leaving the shelf with nothing to show.
void feedShelf(GXMediaShelfView& shelf, const pf::Ref<KRXFeedDataSource>& source) {
    shelf.setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(source));
    shelf.setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(source));
    tieToView(shelf, source, kKRXFeedCollectionDataSourceKey);
}

pf::Ref<GXControl> makeShelf(pf::Ref<KRXFeedDataSource> source, const KRXFeedCollectionShape& shape,
                             const std::optional<std::string>& identifier, bool centered, float height) {
    auto shelf = pf::make<GXMediaShelfView>();
    layOutShelf(*shelf, shape, identifier, centered);
    // Overrides the page's own choice and so must come after layOutShelf, which sets that choice.
    if (inActionCollection() && shape.firstType != "movie-poster") shelf->setCentered(true);
    feedShelf(*shelf, source);
    // Only the height is decided here; the width stays 0 in this frame.
    shelf->setFrame({0, 0, 0, height});
    return shelf;
}

pf::Ref<GXControl> unhandled(const pf::Value& dictionary) {
    _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", dictionary["type"].stringValue());
    return nullptr;
}
pf::Ref<GXControl> unhandled(KRXFeedElement& element) {
    _KRXLog(3, kKRXFeedParserLog, "Unhandled type key '%@'", element.type());
    return nullptr;
}

// The adorned shelf's text parts; the shadow only over a background picture.
pf::Ref<GXTextControl> adornedText(const std::optional<std::string>& text, float size, int style, double alpha,
                                   int lineBreak, const pf::Value& shadow) {
    // A missing text gives null, and the callers then leave that part of the view unset.
    if (!text) return nullptr;
    pf::Value attributes =
        GXTextAttributesForFontStyle(size, style, PFColor::colorWithRGBA(1, 1, 1, alpha).get(), 0, lineBreak);
    // The shadow's entries replace those of the same key in the attributes; anything else in them,
    // such as size and colour, is kept.
    if (shadow.isDictionary()) attributes = dictionaryByReplacingEntriesFromDictionary(attributes, shadow);
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(*text, attributes);
    return control;
}

// Returns null when there is no image URL and leaves loaded untouched. With a URL the control is
// returned even if no picture came of it, so callers that need the picture must check it
// separately.
pf::Ref<GXImageControl> adornedImage(const pf::Ref<KRXFeedImageElement>& image, pf::Ref<KRXImage>* loaded = nullptr) {
    const pf::Value url = KRXFeedImageURLSpec(image);
    if (url.isNull()) return nullptr;
    auto control = GXImageControl::imageControl();
    pf::Ref<KRXImage> picture = imageForImageSpec(url);
    control->setImage(picture);
    if (loaded) *loaded = picture;
    return control;
}

}  // namespace

pf::Ref<GXControl> F::_grid(KRXFeedElement& element) {
    auto* grid = dynamic_cast<KRXFeedGridElement*>(&element);
    if (!grid) return unhandled(element);
    // The class was checked above, so ofGrid's own cast succeeds too and the shape describes this
    // grid.
    return makeGrid(collectionDataSource(pf::make<KRXFeedDataSource>(pf::Ref<KRXFeedElement>(&element),
                                                                     currentTemplateName())),
                    KRXFeedCollectionShape::ofGrid(element), element.identifier(), grid->defaultSelection());
}

pf::Ref<GXControl> F::_grid(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    // A dictionary grid reads no default selection from the page and passes INT32_MAX as its focus
    // index, where the element form passes the grid's own value.
    return makeGrid(collectionDataSource(pf::make<KRXFeedDataSource>(dictionary, currentTemplateName())),
                    KRXFeedCollectionShape::ofGrid(dictionary), KRXFeedStringForKey(dictionary, "identifier"),
                    INT32_MAX);
}

namespace {
// The view gets no layout from the shape rules; it is only given its source and identifier, with
// the same tie that grids and shelves use.
pf::Ref<GXControl> makePagedView(const pf::Ref<KRXFeedPagedGridDataSource>& source,
                                 const std::optional<std::string>& identifier) {
    auto view = pf::make<GXPagedView>();
    view->setDataSource(pf::IWeak<GXPagedViewDataSource>(source));
    view->setDelegate(pf::IWeak<GXPagedViewDelegate>(source));
    view->setIdentifier(identifier.value_or(""));
    tieToView(*view, source, kKRXFeedCollectionDataSourceKey);
    return view;
}
}  // namespace

pf::Ref<GXControl> F::_pagedGrid(KRXFeedElement& element) {
    if (!dynamic_cast<KRXFeedPagedGridElement*>(&element)) return unhandled(element);
    return makePagedView(pf::make<KRXFeedPagedGridDataSource>(pf::Ref<KRXFeedElement>(&element)), element.identifier());
}

pf::Ref<GXControl> F::_pagedGrid(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    // Without an "items" array the source gets an empty one, so it is always given an array of
    // pages.
    pf::Value pages = dictionary["items"].isArray() ? dictionary["items"] : pf::Value::array();
    return makePagedView(pf::make<KRXFeedPagedGridDataSource>(pages, currentMerchant()),
                         KRXFeedStringForKey(dictionary, "identifier"));
}

pf::Ref<GXControl> F::_shelf(KRXFeedElement& element) {
    auto* shelf = dynamic_cast<KRXFeedShelfElement*>(&element);
    if (!shelf) return unhandled(element);
    auto source = collectionDataSource(pf::make<KRXFeedDataSource>(pf::Ref<KRXFeedElement>(&element), currentTemplateName()));
    // The frame height is asked for the shelf itself, not for its first item.
    return makeShelf(source, KRXFeedCollectionShape::ofShelf(element), element.identifier(), shelf->center(),
                     preferredHeightForElement(element));
}

pf::Ref<GXControl> F::_shelf(const pf::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto source = collectionDataSource(pf::make<KRXFeedDataSource>(dictionary, currentTemplateName()));
    return makeShelf(source, KRXFeedCollectionShape::ofShelf(dictionary), KRXFeedStringForKey(dictionary, "identifier"),
                     dictionary["center"].boolValue(), preferredHeightForDictionary(dictionary));
}

// The number is wrapped in a value as a double. A shelf without items reports 0 unless it is an
// action collection of movie posters, which needs a first item to be recognised.
pf::Value F::_shelfHeight(KRXFeedElement& element) {
    return pf::Value(double(KRXFeedShelfHeight(KRXFeedCollectionShape::ofShelf(element))));
}
pf::Value F::_shelfHeight(const pf::Value& dictionary) {
    return pf::Value(double(KRXFeedShelfHeight(KRXFeedCollectionShape::ofShelf(dictionary))));
}

// Lays out a media shelf as the plain maker does, then sets it in a larger view with texts,
// pictures and a button around it. Each of those parts is optional and is set only when the
// element provides it.
pf::Ref<GXControl> F::_adornedShelf(KRXFeedElement& element) {
    auto* adorned = dynamic_cast<KRXFeedAdornedShelfElement*>(&element);
    if (!adorned) {
        _KRXLog(3, kKRXSystemLog, "Incorrect feed element for adorned shelf.");
        return nullptr;
    }
    const KRXFeedCollectionShape shape = KRXFeedCollectionShape::ofShelf(element);
    auto view = pf::make<GXAdornedMediaShelfView>();
    auto shelf = pf::make<GXMediaShelfView>();
    layOutShelf(*shelf, shape, element.identifier(), adorned->center());
    // No variable holds the source here; the tie made by feedShelf is what lets it outlive this
    // statement.
    feedShelf(*shelf, collectionDataSource(pf::make<KRXFeedDataSource>(pf::Ref<KRXFeedElement>(&element),
                                                                       currentTemplateName())));
    const double width = GXWindow::interfaceFrame().size.width;
    shelf->setFrame({0, 0, width, preferredHeightForElement(element)});
    view->setMediaShelf(shelf);

    const pf::Value shadow = adorned->backgroundImage() ? KRXFeedStandardTextShadow() : pf::Value();
    // The starting height is 700 units of the 1080 reference, converted to the current screen. It
    // stands unless a background picture with a height replaces it below.
    double height = KRXNormToHeight(KRXNormFromHeight(700, kKRXReferenceResolution1080));
    if (auto slug = adornedText(adorned->slug(), 14.87f, 6, 0.8, 3, shadow)) view->setSlug(slug);
    if (auto title = adornedText(adorned->title(), 33.33f, 2, 1, 1, shadow)) {
        // A long title may shrink to half its size, from 33.33 down to about 16.7, before it no
        // longer fits.
        title->setAdjustsFontSizeToFitWidth(true);
        title->setMinimumScaleFactor(0.5f);
        view->setTitle(title);
    }
    if (auto titleImage = adornedImage(adorned->titleImage())) view->setTitleImage(titleImage);
    if (auto subtitle = adornedText(adorned->subtitle(), 14.87f, 0, 1, 1, shadow)) {
        subtitle->setAdjustsFontSizeToFitWidth(true);
        subtitle->setMinimumScaleFactor(1.0f);
        view->setSubtitle(subtitle);
    }
    pf::Ref<KRXImage> background;
    if (auto backgroundImage = adornedImage(adorned->backgroundImage(), &background)) {
        view->setBackgroundImage(backgroundImage);
        // The background decides the view's height if it loaded and is not 0 high: a picture 600
        // pixels high gives 600. A missing or failed picture keeps the starting height.
        if (background && background->pixelBounds().size.height != 0) height = background->pixelBounds().size.height;
    }
    if (auto logo = adornedImage(adorned->logoImage())) view->setLogoImage(logo);
    if (const pf::Ref<KRXFeedActionButtonElement>& action = adorned->actionButton()) {
        auto button = pf::make<KRXImageHeaderViewButton>();
        button->setPadding(KRXNormFromWidth(18, kKRXReferenceResolution1080));
        button->setTitle(action->title().value_or(""));
        button->setAccessibilityLabel(action->accessibilityLabel().value_or(""));
        // The configuring object may be absent; the button is still added then, with its title,
        // padding and accessibility label but without the configuration taken from the element.
        if (KRXFeedControlConfiguring* configuring = KRXFeedControlConfiguring::shared())
            configuring->configureControlWithFeedElement(*button, *action);
        view->setActionButton(button);
    }
    // Set last because the height is settled only after the background picture has been looked at.
    view->setFrame({0, 0, width, height});
    return view;
}

// Adorned shelves are made from elements only; a dictionary of this type is logged and gives no
// control.
pf::Ref<GXControl> F::_adornedShelf(const pf::Value& dictionary) { return unhandled(dictionary); }
