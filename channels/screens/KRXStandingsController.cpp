/*
 * Shows a standings page as a strip of boxes, each with a title, a table and an optional
 * background that is also mirrored below the box. A factory fills the item list and then connects
 * the strip, which asks the controller for a box per item. While making a box the controller
 * stores that item's table data in the table view's object, and the table callbacks read it back
 * from there, so one controller serves several tables without tracking which box is asking. Items
 * come as parsed elements or as plain dictionaries, and cell, header and width lookups branch on
 * the form chosen at construction.
 */
#include "channels/screens/KRXStandingsController.h"

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedStandingsElement.h"
#include "channels/pages/KRXFeedStandingsItemElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

namespace {

// These lengths are unscaled and go through the GXScale functions before use. The table's top edge
// lies 80 below the top of the 515 high box, at 435, and the title's lower edge is at 465, so the
// title sits in that gap.
constexpr double kBoxWidth = 557;
constexpr double kBoxHeight = 515;
constexpr double kTitleY = 465;
constexpr double kTableTopGap = 80;
constexpr double kReflectionHeight = 100;
constexpr double kReflectionGap = 2;

// A page's list cut to what a table shows, told once in the log.
size_t cappedCount(size_t count, const char* what) {
    // A count of exactly 1000 passes unchanged and unlogged; 1001 is logged and becomes 1000.
    if (count <= KRXStandingsController::kMaximumEntries) return count;
    _KRXLog(3, kKRXFeedParserLog, "Standings %@ cut from %ld to %ld", std::string(what), int64_t(count),
            int64_t(KRXStandingsController::kMaximumEntries));
    return KRXStandingsController::kMaximumEntries;
}

// The frame takes the full column width but the height of the rendered text, so the alignment in
// the text attributes decides where the words sit within the column.
pf::Ref<GXTextControl> textCell(const std::string& text, float size, int alignment, double width) {
    auto control = GXTextControl::textControl();
    control->setTextWithAttributes(text, GXTextAttributesForFontStyle(size, 0, GXColorWhite(), alignment, 3));
    control->setFrame({0, 0, width, control->renderedSize().height});
    return control;
}

// Null for a value that is not a string or does not parse as a URL; _setUpStrip then leaves the
// strip's header image alone.
pf::Ref<KRXImage> headerImageFromString(const pf::Value& value) {
    if (!value.isString()) return nullptr;
    auto url = pf::URL::URLWithString(value.stringValue());
    return url ? KRXImage::imageWithURL(url) : nullptr;
}

}  // namespace

// Box.

KRXStandingsBoxView::KRXStandingsBoxView()
    : _overlayImage(imageFromPrimaryBundle("StandingsBoxOverlay", "png")),
      _titleControl(GXTextControl::textControl()),
      _reflectionControl(pf::make<GXReflectionControl>()),
      _tableView(pf::make<GXTableView>()) {
    // The reflection control is created above but not added here: it joins the box when a
    // background is set.
    setAcceptsFocus(true);
    setContentMode(3);
    addSubview(_titleControl);
    addSubview(_tableView);
}

// Defined here, where the full types of the text and reflection controls are included; the header
// just declares them forward.
KRXStandingsBoxView::~KRXStandingsBoxView() = default;

std::string KRXStandingsBoxView::title() const { return _titleControl->text(); }

void KRXStandingsBoxView::setTitle(const std::string& title) {
    _titleControl->setTextWithAttributes(title, GXTextAttributesForFontStyle(27, 0, GXColorWhite(), 2, 3));
    // The title is centred by its rendered width, so a new text needs a new layout.
    setNeedsLayout();
}

void KRXStandingsBoxView::setBackgroundImage(pf::Ref<KRXImage> image) {
    _backgroundImage = std::move(image);
    // Whether the reflection has a superview doubles as the flag that drawRect checks before
    // making a snapshot. The test for an existing superview keeps a second background from adding
    // the control again.
    if (!_backgroundImage)
        _reflectionControl->removeFromSuperview();
    else if (!_reflectionControl->superview())
        addSubview(_reflectionControl);
    setNeedsDisplay();
}

pf::Size KRXStandingsBoxView::sizeThatFits(pf::Size) const { return GXScaleSizeToScreen({kBoxWidth, kBoxHeight}); }

void KRXStandingsBoxView::drawRect(const pf::Rect&, pf::GraphicsContext& context) {
    const pf::Rect b = bounds();
    // Order matters: the overlay has to cover the background, and the snapshot comes last so that
    // the reflection shows both pictures.
    if (_backgroundImage) _backgroundImage->drawImageInContextRect(context, b);
    if (_overlayImage) _overlayImage->drawImageInContextRect(context, b);
    if (_reflectionControl->superview() == this) {
        // If no image can be made from the context, the reflection keeps the one it had.
        if (auto drawn = context.makeImage())
            _reflectionControl->setImage(KRXImage::imageWithCGImageRefPreserveAlpha(drawn, false));
    }
}

void KRXStandingsBoxView::layoutSubcontrols() {
    const pf::Rect b = bounds();
    const pf::Size title = _titleControl->renderedSize();
    _titleControl->setFrame(
        pf::Rect((b.size.width - title.width) / 2, GXScaleHeightToScreen(kTitleY), title.width, title.height).integral());
    const pf::Size table = _tableView->sizeThatFits(b.size);
    // y grows upwards, so the table is placed down from the box's top edge. A table 300 high in a
    // box 515 high, unscaled, gets y = 515 - 80 - 300 = 135; a taller table grows downwards and
    // its top edge stays put.
    _tableView->setFrame(pf::Rect(b.size.width / 2 - table.width / 2,
                                  b.size.height - GXScaleHeightToScreen(kTableTopGap) - table.height, table.width,
                                  table.height)
                             .integral());
    // The reflection is mirrored by its transform, so it is placed by bounds and centre.
    const double h = GXScaleHeightToScreen(kReflectionHeight);
    _reflectionControl->setBounds({0, 0, b.size.width, h});
    // The centre lies below the box's own bounds. Unscaled, it is -(100 + 2) + 50 = -52, so the
    // reflection reaches from -102 to -2 and leaves a gap of 2 under the box.
    _reflectionControl->setCenter({b.size.width / 2, -GXScaleHeightToScreen(kReflectionHeight + kReflectionGap) + h / 2});
}

// The box is itself an accessibility element, so its label has to carry the table's text along
// with the title.
std::string KRXStandingsBoxView::accessibilityLabel() const {
    return GXAXJoinLabels({title(), _tableView->accessibilityLabel()});
}

// Controller.

KRXStandingsController::KRXStandingsController(const pf::Ref<KRXFeedRootElement>& element)
    : KRXFeedController(element), _pageStripView(GXPageStripView::pageStripView()), _fromElement(true) {}

// Leaves _fromElement false, which makes the cell, header and width lookups read each table's
// object as a dictionary.
KRXStandingsController::KRXStandingsController(const pf::Value& dictionary)
    : KRXFeedController(dictionary), _pageStripView(GXPageStripView::pageStripView()) {}

KRXStandingsController::~KRXStandingsController() = default;

pf::Ref<KRXStandingsController> KRXStandingsController::initWithFeedElement(
    const pf::Ref<KRXFeedStandingsElement>& element) {
    auto controller = pf::make<KRXStandingsController>(pf::Ref<KRXFeedRootElement>(element));
    // The items go in before _setUpStrip makes this controller the data source, so that a page
    // count asked for from then on is right.
    for (const auto& item : element->standingsItems()) controller->_items.append(pf::Value(pf::Ref<pf::Object>(item)));
    const auto& header = element->header();
    pf::Ref<KRXImage> image;
    if (header && header->image()) image = imageForImageSpec(KRXFeedImageURLSpec(header->image()));
    // A missing header and a header without a title both give an empty title.
    controller->_setUpStrip(header && header->title() ? *header->title() : std::string(), image);
    return controller;
}

pf::Ref<KRXStandingsController> KRXStandingsController::initWithDictionary(const pf::Value& dictionary) {
    auto controller = pf::make<KRXStandingsController>(dictionary);
    // When "items" is missing or not an array, the empty array from the member's initializer stays
    // and the strip has no pages.
    if (dictionary["items"].isArray()) controller->_items = dictionary["items"];
    controller->_setUpStrip(KRXFeedStringForKey(dictionary, "title").value_or(""),
                            headerImageFromString(dictionary["branding-image"]));
    return controller;
}

// Last step of both factories. It needs _items filled, and it also makes the strip the screen's
// view, so a controller built by a constructor alone has no connected strip.
void KRXStandingsController::_setUpStrip(const std::string& title, pf::Ref<KRXImage> headerImage) {
    _pageStripView->setTitle(title);
    if (headerImage) _pageStripView->setHeaderImage(std::move(headerImage));
    // The controller owns the strip, so the strip gets weak references back; strong ones would
    // form a cycle and keep both alive.
    _pageStripView->setDataSource(pf::IWeak<GXPageStripViewDataSource>(this));
    _pageStripView->setDelegate(pf::IWeak<GXPageStripViewDelegate>(this));
    _pageStripView->setCursorHidden(true);
    setView(_pageStripView);
}

int32_t KRXStandingsController::numberOfPagesInPageStripView(GXPageStripView&) {
    return int32_t(_items.arrayValue().size());
}

pf::Ref<GXControl> KRXStandingsController::pageStripViewPageAtIndex(GXPageStripView&, int32_t index) {
    if (index < 0 || size_t(index) >= _items.arrayValue().size()) return nullptr;
    const pf::Value& item = _items.arrayValue()[size_t(index)];
    auto box = pf::make<KRXStandingsBoxView>();
    // The form is read from the item itself here, not from _fromElement.
    if (auto element = item.objectValueAs<KRXFeedStandingsItemElement>()) {
        box->setTitle(element->title().value_or(""));
        box->setBackgroundImage(imageForImageSpec(KRXFeedImageURLSpec(element->backgroundImage())));
        // An element without a table leaves a null value as the object, and the cell and header
        // callbacks answer that with no control.
        box->tableView()->setObject(element->table() ? pf::Value(pf::Ref<pf::Object>(element->table())) : pf::Value());
    } else {
        box->setTitle(KRXFeedStringForKey(item, "title").value_or(""));
        box->setBackgroundImage(item["background-image"].isNull() ? nullptr : imageForImageSpec(item["background-image"]));
        // In the dictionary form there is no separate table entry: "rows" and "column-definitions"
        // are keys of the item itself, so the whole item becomes the table's object.
        box->tableView()->setObject(item);
    }
    box->setFrame({{0, 0}, box->sizeThatFits({})});
    // The object is set above before the table gets its delegate and data source, because the
    // callbacks find their data through it.
    box->tableView()->setDelegate(pf::IWeak<GXTableViewDelegate>(this));
    box->tableView()->setDataSource(pf::IWeak<GXTableViewDataSource>(this));
    return box;
}

std::optional<double> KRXStandingsController::xPagePositionOffsetForPageStripView(GXPageStripView&) {
    // Before scaling this is 76 more than the width of a box, 633 against 557.
    return GXScaleWidthToScreen(633);
}

int32_t KRXStandingsController::numberOfRowsInTableView(GXTableView& table) {
    const pf::Value object = table.object();
    // The cut limits what the table is told, not the stored data: with 1200 rows the table hears
    // of 1000, and the remaining 200 stay in the element unasked for.
    if (auto element = object.objectValueAs<KRXFeedTableElement>()) return int32_t(cappedCount(element->rows().size(), "rows"));
    return int32_t(cappedCount(object["rows"].arrayValue().size(), "rows"));
}

int32_t KRXStandingsController::numberOfColumnsInTableView(GXTableView& table) {
    const pf::Value object = table.object();
    if (auto element = object.objectValueAs<KRXFeedTableElement>())
        return int32_t(cappedCount(element->columnDefinitions().size(), "columns"));
    return int32_t(cappedCount(object["column-definitions"].arrayValue().size(), "columns"));
}

int32_t KRXStandingsController::numberOfHeaderColumnsInTableView(GXTableView& table) {
    // Every column counts as a header column, titled or not; tableViewHeaderForColumn gives an
    // empty result for those without a title.
    return numberOfColumnsInTableView(table);
}

// Works in two stages: the first reduces either form of the data to an alignment and either a
// label or a picture URL, the second builds the control from these. Null means that the cell has
// nothing to show.
pf::Ref<GXControl> KRXStandingsController::tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) {
    const pf::Value object = table.object();
    const double width = _widthOfColumn(column, table);
    std::optional<std::string> alignment, label, url;
    if (_elementForm()) {
        auto element = object.objectValueAs<KRXFeedTableElement>();
        // The casts to size_t turn a negative index into a huge one, so these comparisons reject
        // it too.
        if (!element || size_t(column) >= element->columnDefinitions().size() || size_t(row) >= element->rows().size())
            return nullptr;
        if (auto definition = pf::dynamicCast<KRXFeedTableColumnDefinitionElement>(element->columnDefinitions()[size_t(column)]))
            alignment = definition->alignment();
        auto rowElement = pf::dynamicCast<KRXFeedTableRowElement>(element->rows()[size_t(row)]);
        // A row may hold fewer cells than there are column definitions; the cells it lacks come
        // back as null.
        if (!rowElement || size_t(column) >= rowElement->columns().size()) return nullptr;
        const auto& cell = rowElement->columns()[size_t(column)];
        // In the element form the cell's own class decides between text and picture, and the
        // column definition supplies just the alignment. In the dictionary form below, the
        // definition's "type" decides.
        if (auto labelElement = pf::dynamicCast<KRXFeedLabelElement>(cell))
            label = labelElement->label().value_or("");
        else if (auto imageElement = pf::dynamicCast<KRXFeedImageElement>(cell))
            url = imageElement->url().value_or("");
        else
            return nullptr;
    } else {
        const pf::Value& definition = object["column-definitions"][size_t(column)];
        const pf::Value& cell = object["rows"][size_t(row)][size_t(column)];
        // A "type" that is missing or not a string becomes an empty string, which matches neither
        // kind, so the cell is logged and left out.
        const std::string type = definition["type"].isString() ? definition["type"].stringValue() : std::string();
        alignment = KRXFeedStringForKey(definition, "alignment");
        if (type == "label" && cell.isString())
            label = cell.stringValue();
        else if (type == "image-url" && cell.isString())
            url = cell.stringValue();
        else {
            _KRXLog(3, kKRXFeedParserLog, "Invalid cell data for column type %@: %@", type, cell);
            return nullptr;
        }
    }
    const int32_t textAlignment = KRXFeedItemDetailControllerTemplate::textAlignmentFromString(alignment);
    // Exactly one of label and url is set by now. Returning for the label here is what allows url
    // to be dereferenced below.
    if (label) return textCell(*label, 25, textAlignment, width);
    auto imageURL = pf::URL::URLWithString(*url);
    if (!imageURL) {
        _KRXLog(3, kKRXFeedParserLog, "Could not create image URL for string %@", *url);
        return nullptr;
    }
    auto image = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(imageURL)));
    const double side = GXScaleHeightToScreen(40);
    image->setFrame({0, 0, side, side});
    // The picture is fitted into the column's width and the row's height, and the result replaces
    // the provisional square frame.
    const pf::Size fitted = image->sizeThatFits({width, double(tableViewHeightForRow(table, row))});
    image->setFrame({0, 0, fitted.width, fitted.height});
    // An alignment such as "center" returns the bare picture. With "left", "right" or none, the
    // picture goes into a wrapper as wide as the column, which fixes its side: in a column 100
    // wide, a picture 40 wide starts at 0, or at 60 for "right".
    if (alignment && *alignment != "left" && *alignment != "right") return image;
    auto wrapper = GXControl::control();
    wrapper->setFrame({0, 0, width, double(tableViewHeightForRow(table, row))});
    if (alignment && *alignment == "right") image->setFrame({width - fitted.width, 0, fitted.width, fitted.height});
    wrapper->addSubview(image);
    return wrapper;
}

// Takes its width from the same function as the cells, so that a heading lines up with its column.
// An untitled column gives an empty optional, not a blank control.
std::optional<pf::Ref<GXControl>> KRXStandingsController::tableViewHeaderForColumn(GXTableView& table, int32_t column) {
    const pf::Value object = table.object();
    std::optional<std::string> title, alignment;
    if (_elementForm()) {
        auto element = object.objectValueAs<KRXFeedTableElement>();
        if (!element || size_t(column) >= element->columnDefinitions().size()) return std::nullopt;
        auto definition = pf::dynamicCast<KRXFeedTableColumnDefinitionElement>(element->columnDefinitions()[size_t(column)]);
        if (!definition) return std::nullopt;
        title = definition->title();
        alignment = definition->alignment();
    } else {
        const pf::Value& definition = object["column-definitions"][size_t(column)];
        title = KRXFeedStringForKey(definition, "title");
        alignment = KRXFeedStringForKey(definition, "alignment");
    }
    if (!title) return std::nullopt;
    return pf::Ref<GXControl>(textCell(*title, 18, KRXFeedItemDetailControllerTemplate::textAlignmentFromString(alignment),
                                       _widthOfColumn(column, table)));
}

float KRXStandingsController::_widthOfColumn(int32_t column, GXTableView& table) {
    // The table's superview is the box. Asking for its fitting size, not its bounds, gives the
    // full scaled width whatever frame the box has at the moment.
    const double boxWidth = table.superview() ? table.superview()->sizeThatFits({}).width : GXScaleWidthToScreen(kBoxWidth);
    double percent = 0;
    const pf::Value object = table.object();
    if (_elementForm()) {
        auto element = object.objectValueAs<KRXFeedTableElement>();
        if (element && size_t(column) < element->columnDefinitions().size())
            if (auto definition = pf::dynamicCast<KRXFeedTableColumnDefinitionElement>(element->columnDefinitions()[size_t(column)]))
                percent = definition->width();
    } else {
        const pf::Value& width = object["column-definitions"][size_t(column)]["width"];
        // A string is read up to its first non-numeric character, so "25%" counts as 25, and text
        // that does not start with a number counts as 0.
        if (width.isNumber()) percent = width.doubleValue();
        else if (width.isString()) percent = std::atof(width.stringValue().c_str());
    }
    // Rounding down keeps columns whose percentages add up to at most 100 from growing wider than
    // the box together. With a box width of 557, 25 percent is 139.25 and gives 139.
    return float(std::floor(boxWidth * percent / 100));
}

float KRXStandingsController::tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) {
    return _widthOfColumn(column, table);
}
float KRXStandingsController::tableViewWidthForColumn(GXTableView& table, int32_t column) {
    return _widthOfColumn(column, table);
}
float KRXStandingsController::tableViewHeightForRow(GXTableView&, int32_t) {
    // The same for every row; the cell callback uses it as the height limit for pictures.
    return float(std::floor(GXScaleHeightToScreen(57)));
}
float KRXStandingsController::headerHeightForTableView(GXTableView&) {
    return float(std::floor(GXScaleHeightToScreen(32)));
}
