/*
 * Declares the controller of a standings page and the box view it makes for an item of that page.
 * The controller owns the page strip and acts as data source and delegate for both the strip and
 * the tables inside the boxes, which refer back to it weakly. A box draws its pictures and places
 * its subviews but does not read the page's data: the controller sets its title, background and
 * table object from outside. Controllers should come from the two init functions, since the
 * constructors neither fill the items nor connect the strip.
 */
#pragma once

#include "channels/screens/KRXFeedController.h"
#include "platform/base/Geometry.h"
#include "platform/services/KRXImage.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXPageStripView.h"
#include "ui/lists/GXTableView.h"

#include <optional>
#include <string>
#include <vector>

class GXReflectionControl;
class GXTextControl;
class KRXFeedStandingsElement;

// One league table of a standings page: a box with its title, the table, a background picture
// under a fixed overlay and, while a background is set, a mirrored reflection under the box.
class KRXStandingsBoxView : public GXControl {
public:
    KRXStandingsBoxView();

    std::string title() const;
    void setTitle(const std::string& title);
    KRXImage* backgroundImage() const { return _backgroundImage.get(); }
    // Null clears the picture and takes the reflection out of the box; a later picture brings it
    // back.
    void setBackgroundImage(pf::Ref<KRXImage> image);
    GXTextControl* titleControl() const { return _titleControl.get(); }
    GXReflectionControl* reflectionControl() const { return _reflectionControl.get(); }
    GXTableView* tableView() const { return _tableView.get(); }
    double headerHeight() const { return _headerHeight; }
    void setHeaderHeight(double height) { _headerHeight = height; }

    // Ignores the proposed size, so callers can pass an empty one to learn the box's scaled size.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool drawsContent() const override { return true; }
    void drawRect(const pf::Rect& rect, pf::GraphicsContext& context) override;
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

protected:
    ~KRXStandingsBoxView() override;

private:
    pf::Ref<KRXImage> _backgroundImage;
    pf::Ref<KRXImage> _overlayImage;
    pf::Ref<GXTextControl> _titleControl;
    // Lives as long as the box, but is a subview just while a background is set.
    pf::Ref<GXReflectionControl> _reflectionControl;
    pf::Ref<GXTableView> _tableView;
    double _headerHeight = 0;
};

// The standings page as a horizontal strip of standings boxes, one per item of the page.
class KRXStandingsController : public KRXFeedController,
                               public GXPageStripViewDataSource,
                               public GXPageStripViewDelegate,
                               public GXTableViewDataSource,
                               public GXTableViewDelegate {
public:
    // The most rows or columns a table shows; a page giving more is cut, with a log line.
    static constexpr size_t kMaximumEntries = 1000;

    static pf::Ref<KRXStandingsController> initWithFeedElement(const pf::Ref<KRXFeedStandingsElement>& element);
    static pf::Ref<KRXStandingsController> initWithDictionary(const pf::Value& dictionary);

    explicit KRXStandingsController(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXStandingsController(const pf::Value& dictionary);

    GXPageStripView* pageStripView() const { return _pageStripView.get(); }
    // Elements (KRXFeedStandingsItemElement) or dictionaries; never null.
    const pf::Value& items() const { return _items; }

    int32_t numberOfPagesInPageStripView(GXPageStripView& view) override;
    pf::Ref<GXControl> pageStripViewPageAtIndex(GXPageStripView& view, int32_t index) override;
    std::optional<double> xPagePositionOffsetForPageStripView(GXPageStripView& view) override;

    int32_t numberOfRowsInTableView(GXTableView& table) override;
    int32_t numberOfColumnsInTableView(GXTableView& table) override;
    int32_t numberOfHeaderColumnsInTableView(GXTableView& table) override;
    // Null when the cell is malformed, has an unsupported kind or holds a string that is no URL.
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) override;
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForColumn(GXTableView& table, int32_t column) override;
    float tableViewHeightForRow(GXTableView& table, int32_t row) override;
    float headerHeightForTableView(GXTableView& table) override;

protected:
    ~KRXStandingsController() override;

private:
    void _setUpStrip(const std::string& title, pf::Ref<KRXImage> headerImage);
    // Fixed at construction; the form of the page decides how a table's object is read.
    bool _elementForm() const { return _fromElement; }
    // The column's width is given as a percentage of the box, and the result is rounded down to a
    // whole number.
    float _widthOfColumn(int32_t column, GXTableView& table);

    pf::Ref<GXPageStripView> _pageStripView;
    // Starts as an empty array, so pages can be counted even if the dictionary brings no usable
    // list.
    pf::Value _items = pf::Value::array();
    bool _fromElement = false;
};
