/*
 * Builds and updates the view of an item detail page, whose content is either a typed page element
 * or a plain dictionary. fieldsOfPage reads both forms into one Fields value and applyFields
 * writes it to the view, so the first build and later updates share that path. Shelves and the
 * divider are handled apart from it, through the control factory. The remaining methods give the
 * template base class the table, the lines layer, the supported display modes and the controls for
 * table cells and headers. Updates are taken from page elements, not from dictionaries.
 */
#include "channels/screens/KRXFeedItemDetailController.h"

#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXItemDetailView.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/core/theme/GXColors.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "ui/lists/GXTableView.h"

namespace {

constexpr float kCellPointSize = 16;
constexpr float kHeaderPointSize = 15;
constexpr int kHeaderFontStyle = 6;
constexpr double kTextAlpha = 0.7;

// Null for a missing image as well as for an image without a URL, so callers need one test.
pf::Value urlOf(const pf::Ref<KRXFeedImageElement>& image) {
    if (!image) return pf::Value();
    std::optional<std::string> url = image->url();
    return url ? pf::Value(*url) : pf::Value();
}

// A value of another kind, such as a number, counts as absent and isn't converted to text.
std::optional<std::string> optionalString(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

}  // namespace

// The page's content in one shape for both sources. An empty optional or a null value means that
// the page doesn't give that field.
struct KRXFeedItemDetailController::Fields {
    std::optional<std::string> title, subtitle, summary, footnote, style, ratingSystem, ratingName;
    pf::Value rightImage, image, defaultImage;
};

pf::Ref<KRXFeedItemDetailController> KRXFeedItemDetailController::initWithFeedElement(
    const pf::Ref<KRXFeedRootElement>& element) {
    // An element of another kind gives no controller, so the cast in fieldsOfPage succeeds for a
    // controller made from this element.
    if (!pf::dynamicCast<KRXFeedItemDetailElement>(element)) return nullptr;
    auto controller = pf::make<KRXFeedItemDetailController>(element);
    controller->_initView();
    return controller;
}

pf::Ref<KRXFeedItemDetailController> KRXFeedItemDetailController::initWithDictionary(const pf::Value& dictionary) {
    // Just the outer kind is checked; missing or badly typed entries become absent fields later.
    if (!dictionary.isDictionary()) return nullptr;
    auto controller = pf::make<KRXFeedItemDetailController>(dictionary);
    controller->_initView();
    return controller;
}

KRXFeedItemDetailController::KRXFeedItemDetailController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedItemDetailControllerTemplate(element) {}

KRXFeedItemDetailController::KRXFeedItemDetailController(const pf::Value& dictionary)
    : KRXFeedItemDetailControllerTemplate(dictionary) {}

KRXFeedItemDetailController::~KRXFeedItemDetailController() = default;

KRXItemDetailView* KRXFeedItemDetailController::itemDetailView() const {
    // Null while there is no view, or when it is of another class. Methods that can run at such a
    // time test for it.
    return dynamic_cast<KRXItemDetailView*>(view());
}

void KRXFeedItemDetailController::setDisplayMode(int32_t mode) {
    KRXFeedItemDetailControllerTemplate::setDisplayMode(mode);
    // The base keeps the mode, and _initViewWithData reads it back, so a mode set before the view
    // exists isn't lost.
    if (KRXItemDetailView* detail = itemDetailView()) detail->setDisplayMode(mode);
}

// Each style has a hyphenated and a camel-case spelling: "square-poster" and "squarePoster" give
// the same number. A missing style equals none of the words, so it is logged as "(null)" and shown
// as a movie poster, like an unknown one.
int32_t KRXFeedItemDetailController::_mainImageStyleForStyle(const std::optional<std::string>& style) {
    static const std::pair<const char*, int32_t> kStyles[] = {
        {"movie-poster", KRXItemDetailView::kStyleMoviePoster},   {"moviePoster", KRXItemDetailView::kStyleMoviePoster},
        {"square-poster", KRXItemDetailView::kStyleSquarePoster}, {"squarePoster", KRXItemDetailView::kStyleSquarePoster},
        {"16By9-poster", KRXItemDetailView::kStyleWidePoster},    {"sixteenByNinePoster", KRXItemDetailView::kStyleWidePoster},
        {"4By3-poster", KRXItemDetailView::kStyleFourThreePoster}, {"fourByThreePoster", KRXItemDetailView::kStyleFourThreePoster},
    };
    for (const auto& [word, number] : kStyles)
        if (style == word) return number;
    _KRXLog(3, kKRXFeedParserLog, "Unexpected style '%@' for main image in item detail page.",
            style.value_or("(null)"));
    return KRXItemDetailView::kStyleMoviePoster;
}

// Building and updating

KRXFeedItemDetailController::Fields KRXFeedItemDetailController::fieldsOfPage() const {
    // The typed element is tried first; the dictionary is read when the controller has no element
    // of that class.
    Fields fields;
    if (auto page = pf::dynamicCast<KRXFeedItemDetailElement>(feedElement())) {
        fields.title = page->title();
        fields.subtitle = page->subtitle();
        fields.summary = page->summary();
        fields.footnote = page->footnote();
        fields.rightImage = urlOf(page->rightImage());
        fields.image = urlOf(page->image());
        // The style belongs to the image, so it is read only when there is one.
        fields.style = page->image() ? page->image()->style() : std::nullopt;
        fields.defaultImage = urlOf(page->defaultImage());
        if (const auto& rating = page->ratingElement()) {
            fields.ratingSystem = rating->system();
            fields.ratingName = rating->name();
        }
        return fields;
    }
    const pf::Value page = data();
    fields.title = optionalString(page["title"]);
    fields.subtitle = optionalString(page["subtitle"]);
    fields.summary = optionalString(page["summary"]);
    fields.footnote = optionalString(page["footnote"]);
    fields.rightImage = page["right-image"]["url"];
    fields.image = page["image"]["url"];
    fields.style = optionalString(page["image"]["style"]);
    // Taken whole, while the main and right images are read from their "url" entry.
    fields.defaultImage = page["default-image"];
    fields.ratingSystem = optionalString(page["rating"]["system"]);
    // The dictionary calls the rating's name "label"; it fills the same field as the element's
    // name().
    fields.ratingName = optionalString(page["rating"]["label"]);
    return fields;
}

// The view must already be set, as `detail` is used without a check: _initViewWithData sets it
// beforehand and the update method returns early without one. `keepRightImage` matters just when
// the page names no right image.
void KRXFeedItemDetailController::applyFields(const Fields& fields, bool keepRightImage) {
    KRXItemDetailView* detail = itemDetailView();
    GXMetadataTitleControl* title = detail->titleControl();
    title->setTitle(fields.title.value_or(""));
    title->setTitleSubtext(fields.subtitle.value_or(""));
    // The footnote is both the caption under the main image and the footnote.
    detail->setMainImageText(fields.footnote.value_or(""));
    // Summary and footnote go in as pointers, null when the page has none, whereas a missing title
    // or subtitle becomes an empty string. The pointers lead into `fields`, which outlives these
    // calls.
    detail->setSummary(fields.summary ? &*fields.summary : nullptr);
    detail->setFootnote(fields.footnote ? &*fields.footnote : nullptr);
    // imageForImageSpec fetches nothing, so a right image that is named but not on the box clears
    // the old one, even during an update.
    if (!fields.rightImage.isNull())
        title->setRightImage(imageForImageSpec(fields.rightImage));
    else if (!keepRightImage)
        title->setRightImage(nullptr);
    title->setRatingSystemName(fields.ratingSystem.value_or(""), fields.ratingName.value_or(""));
    title->setRatingSnapsToTitle(true);
    detail->setMainImageProxy(mainImageProxy(fields.image, fields.defaultImage));
    detail->setMainImageStyle(_mainImageStyleForStyle(fields.style));
}

void KRXFeedItemDetailController::_initViewWithData() {
    auto detail = pf::make<KRXItemDetailView>();
    // The view is set before applyFields, which finds it through itemDetailView().
    setView(detail);
    detail->setDisplayMode(displayMode());
    applyFields(fieldsOfPage(), false);

    pf::Ref<GXControl> center, bottom, divider;
    if (auto page = pf::dynamicCast<KRXFeedItemDetailElement>(feedElement())) {
        if (page->centerShelf()) center = KRXFeedControlFactory::controlForFeedElement(*page->centerShelf());
        if (page->bottomShelf()) bottom = KRXFeedControlFactory::controlForFeedElement(*page->bottomShelf());
        if (page->divider()) divider = KRXFeedControlFactory::controlForFeedElement(*page->divider());
        detail->setVerticallyCentered(page->verticallyCentered());
    } else {
        const pf::Value dictionary = data();
        // Gives no control for a key that is missing or doesn't hold a dictionary, so each part of
        // the page is optional.
        auto make = [&](const char* key) -> pf::Ref<GXControl> {
            if (!dictionary[key].isDictionary()) return nullptr;
            return KRXFeedControlFactory::controlForDictionaryMerchant(dictionary[key], merchant());
        };
        center = make("center-shelf");
        bottom = make("bottom-shelf");
        divider = make("collection-divider");
        // Dictionary pages are not centered; the choice is read from typed pages alone.
        detail->setVerticallyCentered(false);
    }
    // The shelf setters are called just when detailShelf gives a shelf, while the divider is set
    // even when null.
    if (auto shelf = detailShelf(center, false)) detail->setCenterShelf(shelf);
    if (auto shelf = detailShelf(bottom, true)) detail->setBottomShelf(shelf);
    detail->setDivider(divider);
    _configureLinesLayer();
}

void KRXFeedItemDetailController::_updateViewWithDataLoadType(KRXFeedRootElement& element, int) {
    auto* page = dynamic_cast<KRXFeedItemDetailElement*>(&element);
    KRXItemDetailView* detail = itemDetailView();
    // An element of another class, or an update before the view exists, changes nothing.
    if (!page || !detail) return;
    // An update keeps the right image it had when the new page names none.
    applyFields(fieldsOfPage(), true);
    detail->table()->reload();
    // The fields above come from feedElement(), but the shelves and the divider come from the
    // element passed in, so the base must hold the new page by the time it calls this.
    updateShelf(detail->centerShelf(), page->centerShelf());
    updateShelf(detail->bottomShelf(), page->bottomShelf());
    pf::Ref<GXControl> divider;
    // A divider on both sides is updated, a newly named one is built, and a page without one
    // leaves null, which takes the old divider away. The updated control is set again because the
    // factory returns the control to use.
    if (page->divider() && detail->divider())
        divider = KRXFeedControlFactory::updateControlWithFeedElement(*detail->divider(), *page->divider());
    else if (page->divider())
        divider = KRXFeedControlFactory::controlForFeedElement(*page->divider());
    detail->setDivider(divider);
}

// The view's parts for the template

GXTableView* KRXFeedItemDetailController::_tableView() const {
    KRXItemDetailView* detail = itemDetailView();
    return detail ? detail->table() : nullptr;
}

float KRXFeedItemDetailController::_maxTableWidth() const {
    KRXItemDetailView* detail = itemDetailView();
    // The width is 0 until there is a view, so callers can ask at any time.
    return detail ? detail->metadataWidth() : 0;
}

GXMetadataLinesLayer* KRXFeedItemDetailController::_linesLayer() const {
    KRXItemDetailView* detail = itemDetailView();
    return detail ? detail->lines() : nullptr;
}

bool KRXFeedItemDetailController::_supportsViewDisplayMode(int32_t mode) {
    // The summary modes are supported whatever the page holds. The other two need content: at
    // least one label in the lines layer, or a footnote that isn't empty. Unknown numbers are
    // refused.
    switch (mode) {
    case KRXItemDetailView::kModeSummaryAndTable:
    case KRXItemDetailView::kModeSummary: return true;
    case KRXItemDetailView::kModeMetadataLines: return _linesLayer() && _linesLayer()->labels().count() > 0;
    case KRXItemDetailView::kModeFootnote: return itemDetailView() && !itemDetailView()->footnote().empty();
    default: return false;
    }
}

// Table cells

namespace {

const PFColor* cellColor() {
    // Made on first use and held by the static ref from then on, so the raw pointer handed out
    // stays valid.
    static const pf::Ref<PFColor> color = PFColor::colorWithRGBA(0.73, 0.73, 0.73, kTextAlpha);
    return color.get();
}

}  // namespace

// `wrap` tells the caller whether the control still has to be wrapped for alignment. Text gets the
// column's alignment and width directly and needs no wrapping; images and factory controls get
// neither, so they ask for it. A label without text still gives a cell, with an empty string.
pf::Ref<GXControl> KRXFeedItemDetailController::elementCell(KRXFeedElement& cell, const pf::Value& definition,
                                                            float width, bool& wrap) {
    auto column = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>();
    if (auto* label = dynamic_cast<KRXFeedLabelElement*>(&cell)) {
        wrap = false;
        return tableText(label->label().value_or(""), kCellPointSize, 0, cellColor(),
                         column ? column->alignment() : std::nullopt, width);
    }
    wrap = true;
    // Images are caught before the factory so that they become image cells; other elements get
    // their usual control.
    if (auto* image = dynamic_cast<KRXFeedImageElement*>(&cell)) return imageCell(urlOf(pf::Ref<KRXFeedImageElement>(image)));
    return KRXFeedControlFactory::controlForFeedElement(cell);
}

// A string cell is read by its column's type, a dictionary cell by its own. "Drama" becomes text
// in a "label" column, is taken as a URL in an "image-url" column, and is logged and left without
// a control in a column of another type.
pf::Ref<GXControl> KRXFeedItemDetailController::dictionaryCell(const pf::Value& cell, const pf::Value& definition,
                                                               float width, bool& wrap) {
    const std::string type = definition["type"].stringValue();
    if (cell.isString() && type == "label") {
        wrap = false;
        return tableText(cell.stringValue(), kCellPointSize, 0, cellColor(), optionalString(definition["alignment"]),
                         width);
    }
    if (cell.isString() && type == "image-url") {
        wrap = true;
        return imageCell(cell);
    }
    // Must come before the general dictionary case, which would otherwise send image cells to the
    // factory.
    if (cell.isDictionary() && cell["type"].stringValue() == "image") {
        wrap = true;
        return imageCell(cell["url"]);
    }
    if (cell.isDictionary()) {
        wrap = true;
        return KRXFeedControlFactory::controlForDictionaryMerchant(cell, merchant());
    }
    _KRXLog(3, kKRXFeedParserLog, "Invalid cell data for column type %@: %@", type, loggableValue(cell));
    return nullptr;
}

pf::Ref<GXControl> KRXFeedItemDetailController::_viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
    const pf::Value& cell, const pf::Value& definition, float width, bool& wrap) {
    // Set first so that a cell that yields no control leaves a definite value behind. A table may
    // mix both kinds, as the choice is made for each cell.
    wrap = false;
    if (auto element = cell.objectValueAs<KRXFeedElement>()) return elementCell(*element, definition, width, wrap);
    return dictionaryCell(cell, definition, width, wrap);
}

pf::Ref<GXControl> KRXFeedItemDetailController::_viewForTableColumnHeaderColumnWidth(const pf::Value& definition,
                                                                                     float width) {
    std::optional<std::string> title, alignment;
    if (auto column = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>()) {
        title = column->title();
        alignment = column->alignment();
    } else {
        title = optionalString(definition["title"]);
        alignment = optionalString(definition["alignment"]);
    }
    // A column without a title has no header control; an empty title still gets one.
    if (!title) return nullptr;
    const PFColor* gray = GXColorGray50();
    // Takes the theme gray's red, green and blue but replaces its alpha with 0.7. The local ref
    // keeps the color alive while tableText uses the raw pointer.
    auto color = PFColor::colorWithRGBA(gray->red(), gray->green(), gray->blue(), kTextAlpha);
    return tableText(*title, kHeaderPointSize, kHeaderFontStyle, color.get(), alignment, width);
}
