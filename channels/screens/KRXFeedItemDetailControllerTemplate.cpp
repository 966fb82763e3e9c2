/*
 * Feeds a table view from an item-detail page, moves through display modes on Up and opens a
 * more-info pane on Down. A page comes either as a feed element or as a dictionary, and the small
 * accessors for the table, its columns and its cells turn both into lists of values, so the table
 * callbacks mostly need not know which form they serve. Nothing of the table is copied: each
 * callback reads the page again. The derived screen must build its view before the table is hooked
 * up, and it then makes the cell and header controls through its hooks. The remaining helpers
 * build text, images, shelves and metadata lines for those screens.
 */
#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"

#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedLabeledListElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedMoreInfoScreenInterface.h"
#include "channels/screens/KRXWrapperControl.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXMerchant.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMetadataLinesLayer.h"
#include "ui/controls/GXTextControl.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXImageAndTextControl.h"

#include <cmath>

namespace {

// Modes run from 0 to 3; the Up handling wraps around with this count, so it must grow with any
// new mode.
constexpr int32_t kDisplayModeCount = 4;
constexpr int32_t kSelectionChangeSound = 15;
constexpr double kHeaderHeight = 28;       // 720-line design units
constexpr double kMixedRowHeight = 25;     // 720-line units
constexpr double kLabelRowHeight = 34;     // 1080-line units
constexpr float kBadgeImageHeight = 14;    // design units
constexpr float kBadgeImageAlpha = 0.7f;

// The reference has to match the units of the height passed in: 1 goes with the 720-line constant
// and 2 with the 1080-line one. Mixing them would scale the row wrongly.
float normalizedHeight(double height, int32_t reference) {
    return float(KRXNormToHeight(KRXNormFromHeight(height, reference)));
}

bool isUpButton(int32_t action) { return action == kGXRemoteUpButton || action == kGXRemoteTouchUp; }
bool isDownButton(int32_t action) { return action == kGXRemoteDownButton || action == kGXRemoteTouchDown; }

// Gives null for a type outside 1 to 4, which the caller takes to mean a label without a picture.
pf::Ref<KRXImage> badgeForType(int32_t type) {
    auto theme = GXThemeInfo::sharedTheme();
    switch (type) {
    case 1: return theme->closedCaptionImage();
    case 2: return theme->adBadge();
    case 3: return theme->sdhBadge();
    case 4: return theme->dolbyDigitalBadge();
    default: return nullptr;
    }
}

pf::Ref<GXControl> attributedText(const std::string& text, const pf::Value& attributes) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, attributes);
    return control;
}

// Both a scheme and a host are required, so plain text or a bare path such as "/images/a.png" does
// not count as a URL and is logged unchanged.
bool looksLikeURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    return url && !url.scheme().empty() && !url.host().empty();
}

}  // namespace

KRXFeedItemDetailControllerTemplate::KRXFeedItemDetailControllerTemplate(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element) {}

KRXFeedItemDetailControllerTemplate::KRXFeedItemDetailControllerTemplate(const pf::Value& dictionary)
    : KRXFeedController(dictionary) {}

// The table may be kept alive by someone else after this screen is gone, so it is told to forget
// its source and delegate. The reference is weak: if the table went first, there is nothing to
// undo.
KRXFeedItemDetailControllerTemplate::~KRXFeedItemDetailControllerTemplate() {
    if (pf::Ref<GXTableView> table = _table.strongRef()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

// The hook has to run first, because the table is asked for only after the view that holds it has
// been built. A screen without a table is allowed and simply gets no source or delegate. It can't
// be called from this class's constructor, where the pure virtual hooks have no implementation
// yet.
void KRXFeedItemDetailControllerTemplate::_initView() {
    _initViewWithData();
    if (GXTableView* table = _tableView()) {
        _table = pf::Weak<GXTableView>(table);
        table->setDataSource(pf::IWeak<GXTableViewDataSource>(this));
        table->setDelegate(pf::IWeak<GXTableViewDelegate>(this));
    }
    setAcceptsFocus(true);
}

std::string KRXFeedItemDetailControllerTemplate::transitionType() const {
    return std::string(kPFTransitionFromBottom);
}

// Before the view exists the size is zero.
pf::Size KRXFeedItemDetailControllerTemplate::sizeThatFits(pf::Size proposed) const {
    return view() ? view()->sizeThatFits(proposed) : pf::Size{};
}

void KRXFeedItemDetailControllerTemplate::_handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element,
                                                                               int loadType) {
    _updateViewWithDataLoadType(element, loadType);
}

// Events

bool KRXFeedItemDetailControllerTemplate::gxEventAction(GXEvent& event) {
    // The base class gets the first chance; an event it handles changes neither the mode nor the
    // screen.
    if (KRXFeedController::gxEventAction(event)) return true;
    // Only events with value 1 go further, so other values of the same button don't trigger a
    // second step.
    if (event.value() != 1) return false;
    if (isDownButton(event.remoteAction())) {
        auto* page = dynamic_cast<KRXFeedItemDetailElement*>(feedElement().get());
        // Down is left unhandled on dictionary pages and on pages without more info, so the caller
        // can still use it.
        if (!page || !page->moreInfo()) return false;
        transitionToMoreInfo();
        return true;
    }
    if (!isUpButton(event.remoteAction())) return false;
    // Tries the other modes in order and stops at the first one the screen supports. From mode 2
    // the candidates are 3, 0 and 1; if only 0 and 2 are supported, 3 is skipped and 0 is chosen.
    // Starting at step 1 and ending before the count keeps the current mode out of the search.
    for (int32_t step = 1; step < kDisplayModeCount; ++step) {
        const int32_t mode = (_displayMode + step) % kDisplayModeCount;
        if (!_supportsViewDisplayMode(mode)) continue;
        // Played only once a supported mode is found, so a screen with a single mode stays silent.
        GXSoundHandler::playSound(kSelectionChangeSound);
        setDisplayMode(mode);
        break;
    }
    // Up counts as handled even when there was no other mode to go to.
    return true;
}

// Only a screen that can be a more-info pane (the list-and-scroller screen) is pushed; anything
// else the element makes is dropped.
void KRXFeedItemDetailControllerTemplate::transitionToMoreInfo() {
    // Checked again here because this method is public and can be called without going through the
    // Down handling.
    auto* page = dynamic_cast<KRXFeedItemDetailElement*>(feedElement().get());
    if (!page || !page->moreInfo()) return;
    // This reference keeps the new control alive while the two raw pointers below look at it as a
    // controller and as a more-info pane. Both casts must succeed.
    pf::Ref<GXControl> control = KRXFeedControlFactory::controlForFeedElement(*page->moreInfo());
    auto* screen = dynamic_cast<GXController*>(control.get());
    auto* pane = dynamic_cast<KRXFeedMoreInfoScreenInterface*>(control.get());
    if (!screen || !pane) {
        _KRXLog(6, kKRXFeedParserLog, "more info: no list screen for %@", page->moreInfo()->type());
        return;
    }
    // Set before the push, so the screen already knows its role when the stack receives it.
    pane->setMoreInfo(true);
    // Without a stack nothing is pushed, and the control is released on return.
    if (GXControllerStack* controllers = stack()) controllers->pushController(pf::Ref<GXController>(screen));
}

// Table

KRXFeedTableElement* KRXFeedItemDetailControllerTemplate::_tableElement() const {
    // The result is borrowed from the page element, so use it at once and don't keep it across a
    // page update.
    auto* page = dynamic_cast<KRXFeedItemDetailElement*>(feedElement().get());
    return page ? page->table().get() : nullptr;
}

pf::Value KRXFeedItemDetailControllerTemplate::_tableData() const {
    // The element form wins: when there is a feed element the dictionary is not consulted at all.
    if (feedElement()) return pf::Value();
    const pf::Value table = data()["table"];
    // A "table" entry of another type is treated as no table. Callers index the null result
    // directly and rely on the isArray checks to turn it into zero rows and columns.
    return table.isDictionary() ? table : pf::Value();
}

// The position in the list is the column index. Entries are element objects on one kind of page
// and dictionary values on the other, so readers first try objectValueAs and then fall back to
// keys.
std::vector<pf::Value> KRXFeedItemDetailControllerTemplate::columnDefinitions() const {
    std::vector<pf::Value> definitions;
    if (KRXFeedTableElement* table = _tableElement()) {
        for (const auto& definition : table->columnDefinitions()) definitions.emplace_back(definition);
    } else if (const pf::Value table = _tableData(); table["column-definitions"].isArray()) {
        for (const pf::Value& definition : table["column-definitions"].arrayValue()) definitions.push_back(definition);
    }
    return definitions;
}

// A negative row, a row past the end or a row of an unexpected type gives an empty list. An
// element row that isn't a KRXFeedTableRowElement is still counted by numberOfRowsInTableView, but
// has no cells.
std::vector<pf::Value> KRXFeedItemDetailControllerTemplate::rowCells(int32_t row) const {
    std::vector<pf::Value> cells;
    if (row < 0) return cells;
    if (KRXFeedTableElement* table = _tableElement()) {
        if (size_t(row) >= table->rows().size()) return cells;
        if (auto* cellsRow = dynamic_cast<KRXFeedTableRowElement*>(table->rows()[size_t(row)].get()))
            for (const auto& cell : cellsRow->columns()) cells.emplace_back(cell);
    } else if (const pf::Value table = _tableData(); table["rows"].isArray()) {
        const pf::Value& rows = table["rows"];
        if (size_t(row) >= rows.count() || !rows[size_t(row)].isArray()) return cells;
        for (const pf::Value& cell : rows[size_t(row)].arrayValue()) cells.push_back(cell);
    }
    return cells;
}

// No value means the column states no alignment, which also covers the null definition passed for
// a cell beyond the defined columns.
std::optional<std::string> KRXFeedItemDetailControllerTemplate::columnAlignment(const pf::Value& definition) const {
    if (auto column = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>()) return column->alignment();
    if (definition["alignment"].isString()) return definition["alignment"].stringValue();
    return std::nullopt;
}

int32_t KRXFeedItemDetailControllerTemplate::numberOfRowsInTableView(GXTableView&) {
    if (KRXFeedTableElement* table = _tableElement()) return int32_t(table->rows().size());
    const pf::Value table = _tableData();
    return table["rows"].isArray() ? int32_t(table["rows"].count()) : 0;
}

// Columns are counted from the definitions, not from the cells, so a row may hold fewer or more
// cells than this number.
int32_t KRXFeedItemDetailControllerTemplate::numberOfColumnsInTableView(GXTableView&) {
    return int32_t(columnDefinitions().size());
}

int32_t KRXFeedItemDetailControllerTemplate::numberOfHeaderColumnsInTableView(GXTableView& table) {
    return numberOfColumnsInTableView(table);
}

// Widths are percentages of the screen kind's maximum table width: 25 with a maximum of 800 gives
// 200. The percentages are used as given and are not adjusted to add up to 100. An index without a
// definition gives 0.
float KRXFeedItemDetailControllerTemplate::_widthOfColumnTableView(int32_t column, GXTableView&) {
    const std::vector<pf::Value> definitions = columnDefinitions();
    if (column < 0 || size_t(column) >= definitions.size()) return 0;
    const pf::Value& definition = definitions[size_t(column)];
    double percent = 0;
    if (auto element = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>())
        percent = element->width();
    else
        percent = definition["width"].doubleValue();
    return float(_maxTableWidth() * percent / 100);
}

float KRXFeedItemDetailControllerTemplate::tableViewWidthForColumn(GXTableView& table, int32_t column) {
    return _widthOfColumnTableView(column, table);
}

float KRXFeedItemDetailControllerTemplate::tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) {
    return _widthOfColumnTableView(column, table);
}

// The label height applies only on element pages and only when no cell in the row is something
// other than a label; a single image cell switches the whole row to the mixed height. That one is
// taller: 25 of 720 lines equals 37.5 of 1080, against 34. An element row with no cells passes the
// loop and gets the label height, while dictionary rows take the mixed height.
float KRXFeedItemDetailControllerTemplate::tableViewHeightForRow(GXTableView&, int32_t row) {
    KRXFeedTableElement* table = _tableElement();
    if (!table) return normalizedHeight(kMixedRowHeight, 1);
    if (row < 0 || size_t(row) >= table->rows().size()) return normalizedHeight(kMixedRowHeight, 1);
    for (const pf::Value& cell : rowCells(row))
        if (!cell.objectValueAs<KRXFeedLabelElement>()) return normalizedHeight(kMixedRowHeight, 1);
    return normalizedHeight(kLabelRowHeight, 2);
}

// One titled column is enough to give the whole table a header. In a dictionary, any "title" that
// is not null counts, even an empty string.
bool KRXFeedItemDetailControllerTemplate::_hasHeader(GXTableView&) {
    for (const pf::Value& definition : columnDefinitions()) {
        if (auto element = definition.objectValueAs<KRXFeedTableColumnDefinitionElement>()) {
            if (element->title()) return true;
        } else if (!definition["title"].isNull()) {
            return true;
        }
    }
    return false;
}

// With no titled column the height is 0, so the header takes up no room.
float KRXFeedItemDetailControllerTemplate::headerHeightForTableView(GXTableView& table) {
    return _hasHeader(table) ? GXScaleHeightToScreen(float(kHeaderHeight)) : 0;
}

pf::Ref<GXControl> KRXFeedItemDetailControllerTemplate::tableViewItemForRowInColumn(GXTableView& table, int32_t row,
                                                                                   int32_t column) {
    const std::vector<pf::Value> cells = rowCells(row);
    const std::vector<pf::Value> definitions = columnDefinitions();
    // The cells decide here, not the definitions: a short row is logged and yields null for its
    // absent columns.
    if (column < 0 || size_t(column) >= cells.size()) {
        _KRXLog(3, kKRXFeedParserLog, "Missing table item definition for row: %li, column: %li", long(row),
                long(column));
        return nullptr;
    }
    // A cell beyond the defined columns still reaches the hook, with a null definition and a width
    // of 0.
    const pf::Value definition = size_t(column) < definitions.size() ? definitions[size_t(column)] : pf::Value();
    const float width = _widthOfColumnTableView(column, table);
    // Starts as false, so a hook that doesn't touch it gets its view returned exactly as built.
    bool wrap = false;
    pf::Ref<GXControl> view = _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
        cells[size_t(column)], definition, width, wrap);
    if (!view || !wrap) return view;

    const float height = tableViewHeightForRow(table, row);
    // The view is measured against the full cell but framed at its own size; the difference in
    // width is what alignment has to distribute.
    const pf::Size fitted = view->sizeThatFits({width, height});
    view->setFrame({0, 0, fitted.width, fitted.height});
    const std::optional<std::string> alignment = columnAlignment(definition);
    // "center", or any word besides "left" and "right", returns the fitted view without a wrapper.
    // Left, right and no alignment go on to be placed inside one.
    if (alignment && *alignment != "left" && *alignment != "right") return view;
    // The wrapper fills the cell so the view can sit at one edge of it. In a column 200 wide, a
    // view 60 wide aligned right starts at x 140; otherwise it stays at 0. The top is 0 in both
    // cases, so nothing is centred vertically.
    auto wrapper = pf::make<KRXWrapperControl>();
    wrapper->setFrame({0, 0, width, height});
    if (alignment && *alignment == "right") view->setFrame({width - fitted.width, 0, fitted.width, fitted.height});
    wrapper->addSubview(view);
    return wrapper;
}

std::optional<pf::Ref<GXControl>> KRXFeedItemDetailControllerTemplate::tableViewHeaderForColumn(GXTableView& table,
                                                                                               int32_t column) {
    const std::vector<pf::Value> definitions = columnDefinitions();
    // This is an optional that holds a null control, not an empty optional; the two are different
    // answers to the table.
    if (column < 0 || size_t(column) >= definitions.size()) return pf::Ref<GXControl>();
    return _viewForTableColumnHeaderColumnWidth(definitions[size_t(column)], _widthOfColumnTableView(column, table));
}

// What both kinds build alike

int32_t KRXFeedItemDetailControllerTemplate::textAlignmentFromString(const std::optional<std::string>& alignment) {
    // An optional without a value compares unequal to both words and so falls through to 0. The
    // comparison is case-sensitive: "Center" also gives 0.
    if (alignment == "center") return 2;
    if (alignment == "right") return 1;
    return 0;
}

pf::Ref<GXControl> KRXFeedItemDetailControllerTemplate::tableText(const std::string& text, float pointSize, int style,
                                                                  const PFColor* color,
                                                                  const std::optional<std::string>& alignment,
                                                                  float width) {
    // The text must be set before the frame, since the height comes from the rendered text. The
    // width is the column's rather than the text's, which gives centre and right alignment room to
    // work in.
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(
        text, GXTextAttributesForFontStyle(pointSize, style, color, textAlignmentFromString(alignment), 3));
    control->setFrame({0, 0, width, control->renderedSize().height});
    return control;
}

pf::Ref<GXControl> KRXFeedItemDetailControllerTemplate::imageCell(const pf::Value& spec) {
    // A null spec is not looked up; it takes the same logged failure path as a spec that gives no
    // image.
    pf::Ref<KRXImage> image = spec.isNull() ? nullptr : imageForImageSpec(spec);
    if (!image) {
        _KRXLog(3, kKRXFeedParserLog, "Could not create image URL for cell %@", loggableValue(spec));
        return nullptr;
    }
    auto control = pf::make<GXImageControl>();
    control->setImage(std::move(image));
    control->setSizeIgnoresPixelBounds(true);
    return control;
}

// There are three outcomes. If the image yields a proxy, the default becomes its placeholder; if
// the image is null or yields none, the default's own proxy is used; with neither, the result is
// null. Callers have to cope with that last case.
pf::IRef<GXImageProxy> KRXFeedItemDetailControllerTemplate::mainImageProxy(const pf::Value& image,
                                                                          const pf::Value& defaultImage) {
    pf::Ref<GXURLImageProxy> proxy = image.isNull() ? nullptr : imageProxyForImageSpec(image);
    if (proxy && !defaultImage.isNull()) proxy->setDefaultImage(imageForImageSpec(defaultImage, true));
    if (!proxy && !defaultImage.isNull()) proxy = imageProxyForImageSpec(defaultImage);
    return proxy ? pf::IRef<GXImageProxy>(proxy) : pf::IRef<GXImageProxy>();
}

// Strings that are URLs lose their query; a dictionary shows its keys with each URL so shortened.
std::string KRXFeedItemDetailControllerTemplate::loggableValue(const pf::Value& value) {
    if (value.isString()) return looksLikeURL(value.stringValue()) ? PFLoggableURLString(value.stringValue())
                                                                   : value.stringValue();
    if (!value.isDictionary()) return value.isNull() ? std::string("(null)") : value.description();
    // Builds a new dictionary, so the page's own value is not changed. Nested dictionaries go
    // through the same method and appear as their description string.
    pf::Value shown = pf::Value::dictionary();
    for (const auto& [key, item] : value.dictionaryValue())
        shown.setObjectForKey(item.isString() || item.isDictionary() ? pf::Value(loggableValue(item)) : item, key);
    return shown.description();
}

pf::Ref<GXMediaShelfView> KRXFeedItemDetailControllerTemplate::detailShelf(pf::Ref<GXControl> control, bool bottom) {
    auto shelf = pf::dynamicCast<GXMediaShelfView>(control);
    if (!shelf) return nullptr;
    if (bottom) shelf->setIgnoreLoadAndDisplayOnDemand();
    // Only a channel data source has this setting; a shelf with another kind of source is returned
    // without it.
    if (auto* source = dynamic_cast<KRXFeedDataSource*>(shelf->dataSource().get())) source->setCacheControls(true);
    return shelf;
}

// Accepts a null shelf, so a screen can pass on whatever detailShelf gave it. A shelf whose source
// is of another kind is left as it is.
void KRXFeedItemDetailControllerTemplate::updateShelf(GXMediaShelfView* shelf, const pf::Ref<KRXFeedElement>& element) {
    if (!shelf) return;
    if (auto* source = dynamic_cast<KRXFeedDataSource*>(shelf->dataSource().get()))
        source->updateShelfWithFeedElement(*shelf, element);
}

// Null on dictionary pages as well as on element pages without a list, so the metadata lines come
// from element pages only.
KRXFeedLabeledListElement* KRXFeedItemDetailControllerTemplate::labeledList() const {
    auto* page = dynamic_cast<KRXFeedItemDetailElement*>(feedElement().get());
    return page ? page->labeledList().get() : nullptr;
}

std::vector<pf::Ref<GXControl>> KRXFeedItemDetailControllerTemplate::_labelTitleViews() const {
    std::vector<pf::Ref<GXControl>> views;
    KRXFeedLabeledListElement* list = labeledList();
    if (!list) return views;
    const pf::Value attributes = GXThemeInfo::sharedTheme()->movieMetadataLabelAttributes();
    for (const std::string& title : list->titles()) views.push_back(attributedText(title, attributes));
    return views;
}

// Makes one view per label or badge, in list order; an entry of any other kind adds no view. A
// label without text still adds an empty one, so it keeps its place in the list.
std::vector<pf::Ref<GXControl>> KRXFeedItemDetailControllerTemplate::_labelValueViews() const {
    std::vector<pf::Ref<GXControl>> views;
    KRXFeedLabeledListElement* list = labeledList();
    if (!list) return views;
    const pf::Value attributes = GXThemeInfo::sharedTheme()->metadataLineAttributes();
    for (const auto& entry : list->labels()) {
        if (auto* label = dynamic_cast<KRXFeedLabelElement*>(entry.get())) {
            views.push_back(attributedText(label->label().value_or(""), attributes));
        } else if (auto* badge = dynamic_cast<KRXFeedBadgeLabelElement*>(entry.get())) {
            auto control = pf::make<KRXImageAndTextControl>();
            control->setText(pf::AttributedString::withString(badge->label().value_or(""), attributes));
            // A badge of unknown type keeps its text and goes without picture and alpha.
            if (pf::Ref<KRXImage> image = badgeForType(badge->badgeType())) {
                control->setImage(std::move(image));
                control->setImageAlpha(kBadgeImageAlpha);
            }
            // Rounded down to a whole number after scaling, so 18.67 would become 18.
            control->setPreferredImageHeight(std::floor(GXScaleHeightToScreen(kBadgeImageHeight)));
            views.push_back(control);
        }
    }
    return views;
}

void KRXFeedItemDetailControllerTemplate::_configureLinesLayer() {
    GXMetadataLinesLayer* lines = _linesLayer();
    // A screen kind may have no lines layer, and then nothing is built.
    if (!lines) return;
    lines->setUseMultiLineMetadata(true);
    lines->setExtraLineHeight(10);
    pf::Value values = pf::Value::array();
    for (auto& view : _labelValueViews()) values.append(pf::Value(view));
    pf::Value labels = pf::Value::array();
    for (auto& view : _labelTitleViews()) labels.append(pf::Value(view));
    // Values come first and labels second, the reverse of how they read on screen pairs. On a page
    // without a labeled list both arrays are empty, and the layer is still given them.
    lines->setMetadataWithLabels(values, labels);
}
