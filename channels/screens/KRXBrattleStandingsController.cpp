/*
 * Builds a page of two tables from one dictionary and lays them side by side, each over a picture
 * with its reflection. The controller gives each table one entry of "items" as its object and
 * serves both as delegate and data source; it keeps no state per table, since every data callback
 * reads the object of the table that asks. Body cells get their kind and width from
 * "column-definitions", header cells from "header". Widths are percentages of the view's
 * tableWidth, so the view has to be in place before a table asks. Layout measures the tables first
 * and fits pictures, veil and dividers to them.
 */
#include "channels/screens/KRXBrattleStandingsController.h"

#include "channels/screens/KRXFeedImages.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplate.h"
#include "channels/screens/KRXFeedMakerValues.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {

// Unscaled units, turned into screen sizes where they are used; y grows upwards. From the table's
// bottom edge the reflection covers 45 to 105, then comes the gap of 2, and the picture starts at
// 107.
constexpr double kTableWidth = 562;
constexpr double kTableX = 65;
constexpr double kTableY = 45;
constexpr double kReflectionHeight = 60;
constexpr double kReflectionGap = 2;

pf::Ref<KRXImage> imageFromURLString(const pf::Value& value) {
    // A value that is not a string and a string that gives no URL both end as null, and the caller
    // then leaves the header without an icon.
    if (!value.isString()) return nullptr;
    auto url = pf::URL::URLWithString(value.stringValue());
    return url ? KRXImage::imageWithURL(url) : nullptr;
}

pf::Ref<KRXImage> imageOfSpec(const pf::Value& spec) { return spec.isNull() ? nullptr : imageForImageSpec(spec); }

std::string typeOf(const pf::Value& entry) {
    // An entry without a text type yields an empty name, which matches no kind, so the callers
    // make no control for it.
    return entry["type"].isString() ? entry["type"].stringValue() : std::string();
}

}  // namespace

// View.

KRXBrattleStandingsView::KRXBrattleStandingsView()
    : _headerControl(pf::make<GXHeaderControl>()),
      _leftBackground(GXImageControl::imageControl()),
      _rightBackground(GXImageControl::imageControl()),
      _leftReflection(pf::make<GXReflectionControl>()),
      _rightReflection(pf::make<GXReflectionControl>()),
      _dimControl(GXControl::control()),
      _leftDivider(pf::make<GXHorizontalDividerControl>()),
      _rightDivider(pf::make<GXHorizontalDividerControl>()),
      _leftTable(pf::make<GXTableView>()),
      _rightTable(pf::make<GXTableView>()) {
    _dimControl->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 0.9));
    // The dividers are positioned by the middle of their left edge. layoutSubcontrols passes the
    // same {0, 0.5} to GXPixelAlignedPosition, so the two places must change together.
    _leftDivider->setAnchorPoint({0, 0.5});
    _rightDivider->setAnchorPoint({0, 0.5});
    // The order matters where later subviews are drawn over earlier ones: the pictures and
    // reflections come before the veil, which darkens them, while the dividers and tables come
    // after it and stay bright.
    for (GXControl* child : {(GXControl*)_headerControl.get(), (GXControl*)_leftBackground.get(),
                             (GXControl*)_leftReflection.get(), (GXControl*)_rightBackground.get(),
                             (GXControl*)_rightReflection.get(), _dimControl.get(), (GXControl*)_leftDivider.get(),
                             (GXControl*)_leftTable.get(), (GXControl*)_rightDivider.get(),
                             (GXControl*)_rightTable.get()})
        addSubview(pf::Ref<GXControl>(child));
}

KRXBrattleStandingsView::~KRXBrattleStandingsView() = default;

std::string KRXBrattleStandingsView::title() const { return _headerControl->title(); }
void KRXBrattleStandingsView::setTitle(const std::string& title) { _headerControl->setTitle(title); }
KRXImage* KRXBrattleStandingsView::headerImage() const { return _headerControl->icon(); }
void KRXBrattleStandingsView::setHeaderImage(pf::Ref<KRXImage> image) {
    _headerControl->setIconPositionEdgeSpace(std::move(image), 2, float(GXScaleWidthToScreen(72)));
    _headerControl->setIconScaleFactor(1.0f);
    _headerControl->iconControl()->setBorderWidth(1.0);
}
KRXImage* KRXBrattleStandingsView::leftBackgroundImage() const { return _leftBackground->image(); }
void KRXBrattleStandingsView::setLeftBackgroundImage(pf::Ref<KRXImage> image) {
    // The picture and its reflection share one image. Their frames depend on its pixel size, hence
    // the new layout; with a null image _placeBackground leaves both frames as they were.
    _leftBackground->setImage(image);
    _leftReflection->setImage(image);
    setNeedsLayout();
}
KRXImage* KRXBrattleStandingsView::rightBackgroundImage() const { return _rightBackground->image(); }
void KRXBrattleStandingsView::setRightBackgroundImage(pf::Ref<KRXImage> image) {
    _rightBackground->setImage(image);
    _rightReflection->setImage(image);
    setNeedsLayout();
}
// The base for the percentage widths of the page's columns. The tables' frames come from
// sizeThatFits instead, so they need not be exactly this wide.
double KRXBrattleStandingsView::tableWidth() const { return GXScaleWidthToScreen(kTableWidth); }

void KRXBrattleStandingsView::_placeBackground(GXImageControl& background, GXReflectionControl& reflection,
                                               double tableX, double tableWidth) {
    if (!background.image()) return;
    // The picture is shown at its own pixel size, without scaling, while its position is scaled.
    const pf::Size picture = background.image()->pixelBounds().size;
    // Centres the picture on the table at a whole offset, with halves rounded down: table 562 and
    // picture 500 give ceil(30.5) = 31, picture 501 gives ceil(30) = 30. A picture wider than the
    // table gets a negative offset and sticks out on both sides.
    const double x = tableX + std::ceil((tableWidth - picture.width) / 2 - 0.5);
    background.setFrame({x, GXScaleHeightToScreen(kReflectionGap + kTableY + kReflectionHeight), picture.width,
                         picture.height});
    // Mirrored by its transform: placed by bounds and centre.
    const double h = GXScaleHeightToScreen(kReflectionHeight);
    reflection.setBounds({0, 0, picture.width, h});
    // Before scaling the centre is at 45 + 30 = 75, which leaves the gap of 2 below the picture.
    reflection.setCenter({x + picture.width / 2, GXScaleHeightToScreen(kTableY) + h / 2});
}

void KRXBrattleStandingsView::layoutSubcontrols() {
    const pf::Size size = frame().size;
    _headerControl->setFrame({0, GXScaleHeightToScreen(639), size.width, GXScaleHeightToScreen(48)});
    // Each table is measured and framed before its background is placed, because the picture is
    // centred on the measured width.
    const pf::Size left = _leftTable->sizeThatFits(size);
    const double leftX = GXScaleWidthToScreen(kTableX);
    _leftTable->setFrame({leftX, GXScaleHeightToScreen(kTableY), left.width, left.height});
    _placeBackground(*_leftBackground, *_leftReflection, leftX, left.width);
    const pf::Size right = _rightTable->sizeThatFits(size);
    // The right table starts half of 22 units beyond the middle of the view: at scale 1 and a
    // width of 1280 that is ceil(651 - 0.5) = 651.
    const double rightX = std::ceil((size.width + GXScaleWidthToScreen(22)) / 2 - 0.5);
    _rightTable->setFrame({rightX, GXScaleHeightToScreen(kTableY), right.width, right.height});
    _placeBackground(*_rightBackground, *_rightReflection, rightX, right.width);
    // headerYOrigin is relative to the table, so the table's own offset is added. The left table
    // alone sets this height; the veil ends there and both dividers lie on that edge.
    const double veilTop = _leftTable->headerYOrigin() + GXScaleHeightToScreen(kTableY);
    _dimControl->setFrame({0, 0, size.width, veilTop});
    for (auto [divider, table] : {std::pair{_leftDivider.get(), _leftTable.get()}, std::pair{_rightDivider.get(), _rightTable.get()}}) {
        // Reads the width from the table's frame, so this loop has to run after both tables are
        // framed.
        const pf::Rect bounds{0, 0, table->frame().size.width, divider->recommendedHeight()};
        divider->setBounds(bounds);
        divider->setCenter(GXPixelAlignedPosition({table->frame().origin.x, veilTop}, bounds, {0, 0.5}));
    }
}

std::string KRXBrattleStandingsView::accessibilityLabel() const { return _headerControl->accessibilityLabel(); }
pf::Value KRXBrattleStandingsView::accessibilityNonFocusableElements() const {
    return pf::Value::array({pf::Value(pf::Ref<pf::Object>(_leftTable)), pf::Value(pf::Ref<pf::Object>(_rightTable))});
}

// Controller.

bool KRXBrattleStandingsController::isTwoTablePage(const pf::Value& dictionary) {
    const pf::Value& items = dictionary["items"];
    // Stricter than initWithDictionary, which checks the count of the items but not their headers.
    if (!items.isArray() || items.arrayValue().size() != 2) return false;
    for (const pf::Value& item : items.arrayValue())
        if (!item["header"].isArray()) return false;
    return true;
}

// Leaves _standingsView null. Only initWithDictionary fills it, and the width and accessibility
// methods dereference it, so controllers are to be made there.
KRXBrattleStandingsController::KRXBrattleStandingsController(const pf::Value& dictionary)
    : KRXFeedController(dictionary) {}

KRXBrattleStandingsController::~KRXBrattleStandingsController() = default;

pf::Ref<KRXBrattleStandingsController> KRXBrattleStandingsController::initWithDictionary(const pf::Value& dictionary) {
    const pf::Value& items = dictionary["items"];
    if (!items.isArray() || items.arrayValue().size() != 2) {
        _KRXLog(3, kKRXFeedParserLog, "Invalid items count for Standings with data:%@", dictionary);
        return nullptr;
    }
    auto controller = pf::make<KRXBrattleStandingsController>(dictionary);
    auto view = pf::make<KRXBrattleStandingsView>();
    // Set before the tables get their delegate, because _widthOf asks this view for the table
    // width.
    controller->_standingsView = view;
    view->setTitle(KRXFeedStringForKey(dictionary, "title").value_or(""));
    if (auto image = imageFromURLString(dictionary["branding-image"])) view->setHeaderImage(image);
    view->setLeftBackgroundImage(imageOfSpec(items[size_t(0)]["background-image"]));
    view->setRightBackgroundImage(imageOfSpec(items[size_t(1)]["background-image"]));
    size_t side = 0;
    for (GXTableView* table : {view->leftTable(), view->rightTable()}) {
        table->setRowsUseColorBanding(true);
        // The object goes in before the delegate and data source, since their answers are read
        // from it.
        table->setObject(items[side++]);
        // The links back are weak: the controller holds the view and the view holds the tables, so
        // strong ones would close a cycle and keep all of them alive.
        table->setDelegate(pf::IWeak<GXTableViewDelegate>(controller));
        table->setDataSource(pf::IWeak<GXTableViewDataSource>(controller));
    }
    controller->setView(view);
    return controller;
}

int32_t KRXBrattleStandingsController::numberOfRowsInTableView(GXTableView& table) {
    return int32_t(std::min<size_t>(table.object()["rows"].arrayValue().size(), 1000));
}
int32_t KRXBrattleStandingsController::numberOfColumnsInTableView(GXTableView& table) {
    return int32_t(std::min<size_t>(table.object()["column-definitions"].arrayValue().size(), 1000));
}
int32_t KRXBrattleStandingsController::numberOfHeaderColumnsInTableView(GXTableView& table) {
    // Counted apart from "column-definitions", so a table may have a different number of header
    // cells than body columns.
    return int32_t(std::min<size_t>(table.object()["header"].arrayValue().size(), 1000));
}

pf::Ref<GXControl> KRXBrattleStandingsController::tableViewItemForRowInColumn(GXTableView& table, int32_t row,
                                                                              int32_t column) {
    // Held in a local for the whole method, because cells, cell and definition are references into
    // it.
    const pf::Value object = table.object();
    const pf::Value& cells = object["rows"][size_t(row)];
    if (!cells.isArray()) {
        _KRXLog(3, kKRXFeedParserLog, "Expected row at index %ld to be an array but got a %@", int64_t(row),
                std::string(cells.typeName()));
        return nullptr;
    }
    // Rows may be shorter than the column definitions; the cells they lack are logged and stay
    // empty.
    if (size_t(column) >= cells.arrayValue().size()) {
        _KRXLog(3, kKRXFeedParserLog, "No data for row %ld column %ld.", int64_t(row), int64_t(column));
        return nullptr;
    }
    const pf::Value& cell = cells[size_t(column)];
    const pf::Value& definition = object["column-definitions"][size_t(column)];
    // The kind belongs to the column, not the cell: the cell is just a string, read as text or as
    // an image address.
    const std::string type = typeOf(definition);
    if (!cell.isString()) return nullptr;
    if (type == "label") {
        const int32_t alignment =
            KRXFeedItemDetailControllerTemplate::textAlignmentFromString(KRXFeedStringForKey(definition, "alignment"));
        // Alignment 0 gets full white, and the other alignments are dimmed to 65 percent.
        const double alpha = alignment == 0 ? 1.0 : 0.65;
        auto text = GXTextControl::textControl();
        text->setTextWithAttributes(cell.stringValue(), GXTextAttributesForFontStyle(
                                                            23, 0, PFColor::colorWithRGBA(1, 1, 1, alpha).get(), alignment, 3));
        // The height can be measured only once the text is set. The width is the one the table is
        // told for this column, so alignment works across the whole column.
        text->setFrame({0, 0, double(tableViewWidthForColumn(table, column)), text->renderedSize().height});
        return text;
    }
    if (type == "image-url") {
        auto url = pf::URL::URLWithString(cell.stringValue());
        if (!url) {
            _KRXLog(3, kKRXFeedParserLog, "Could not create image URL for string %@", cell.stringValue());
            return nullptr;
        }
        auto image = GXAsyncImageControl::imageControlWithImageProxy(pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(url)));
        // Both sides use the height scale, so the image stays square; its 31 units leave 6 free in
        // a row of 37.
        const double side = GXScaleHeightToScreen(31);
        image->setFrame({0, 0, side, side});
        return image;
    }
    return nullptr;
}

std::optional<pf::Ref<GXControl>> KRXBrattleStandingsController::tableViewHeaderForColumn(GXTableView& table,
                                                                                         int32_t column) {
    const pf::Value& entry = table.object()["header"][size_t(column)];
    // The header's text is stored under "row". An entry of another kind, or without that text,
    // gives no header control and is not logged.
    if (typeOf(entry) != "label" || !entry["row"].isString()) return std::nullopt;
    auto text = GXTextControl::textControl();
    text->setTextWithAttributes(
        entry["row"].stringValue(),
        GXTextAttributesForFontStyle(15, 0, PFColor::colorWithRGBA(1, 1, 1, 0.65).get(),
                                     KRXFeedItemDetailControllerTemplate::textAlignmentFromString(
                                         KRXFeedStringForKey(entry, "alignment")),
                                     3));
    text->setFrame({0, 0, double(tableViewWidthForHeaderColumn(table, column)), text->renderedSize().height});
    return pf::Ref<GXControl>(text);
}

float KRXBrattleStandingsController::_widthOf(const pf::Value& entry) const {
    const pf::Value& width = entry["width"];
    double percent = 0;
    // A string is read up to its first non-numeric character, so "25%" counts as 25 and text
    // without a leading number as 0.
    if (width.isNumber()) percent = width.doubleValue();
    else if (width.isString()) percent = std::atof(width.stringValue().c_str());
    else return 0;
    // Rounds to whole units with halves going down: 25 percent of 562 is 140.5 and becomes 140.
    // Each column is rounded on its own, so four of them take 560, not 562.
    return float(std::ceil(_standingsView->tableWidth() * percent / 100 - 0.5));
}

float KRXBrattleStandingsController::tableViewWidthForColumn(GXTableView& table, int32_t column) {
    return _widthOf(table.object()["column-definitions"][size_t(column)]);
}
float KRXBrattleStandingsController::tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) {
    return _widthOf(table.object()["header"][size_t(column)]);
}
float KRXBrattleStandingsController::tableViewHeightForRow(GXTableView&, int32_t) {
    return float(GXScaleHeightToScreen(37));
}
float KRXBrattleStandingsController::headerHeightForTableView(GXTableView&) { return float(GXScaleHeightToScreen(28)); }

std::string KRXBrattleStandingsController::accessibilityLabel() const { return _standingsView->accessibilityLabel(); }
pf::Value KRXBrattleStandingsController::accessibilityNonFocusableElements() const {
    return _standingsView->accessibilityNonFocusableElements();
}
