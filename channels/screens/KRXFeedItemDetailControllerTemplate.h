#pragma once

#include "channels/screens/KRXFeedController.h"
#include "channels/screens/KRXFeedItemDetailControllerTemplateInterface.h"
#include "ui/lists/GXTableView.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXImageProxy;
class GXMediaShelfView;
class GXMetadataLinesLayer;
class KRXFeedLabeledListElement;
class KRXFeedTableElement;
class PFColor;

// The common base of the item-detail screens: it fills the detail table (columns, rows, the
// header row and the cells the screen kind makes), steps through the screen's display modes on
// Up and opens the page's more-info pane on Down. The screen kinds build the view and answer what
// the table and the modes need. Made through the kinds' factories, which build the view once the
// object is whole. Main thread.
class KRXFeedItemDetailControllerTemplate : public KRXFeedController,
                                            public GXTableViewDataSource,
                                            public GXTableViewDelegate,
                                            public KRXFeedItemDetailControllerTemplateInterface {
public:
    int32_t displayMode() const { return _displayMode; }
    // The screen kinds hand the mode on to their view.
    virtual void setDisplayMode(int32_t mode) { _displayMode = mode; }

    // Pushing an item detail slides it up.
    std::string transitionType() const override;
    bool gxEventAction(GXEvent& event) override;
    void transitionToMoreInfo() override;
    pf::Size sizeThatFits(pf::Size proposed) const override;

    int32_t numberOfRowsInTableView(GXTableView& table) override;
    int32_t numberOfColumnsInTableView(GXTableView& table) override;
    int32_t numberOfHeaderColumnsInTableView(GXTableView& table) override;
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) override;
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForHeaderColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForColumn(GXTableView& table, int32_t column) override;
    float tableViewHeightForRow(GXTableView& table, int32_t row) override;
    float headerHeightForTableView(GXTableView& table) override;

    // "center" 2, "right" 1, anything else (and none) 0: the text alignment of a column.
    static int32_t textAlignmentFromString(const std::optional<std::string>& alignment);

protected:
    explicit KRXFeedItemDetailControllerTemplate(const pf::Ref<KRXFeedRootElement>& element);
    explicit KRXFeedItemDetailControllerTemplate(const pf::Value& dictionary);
    ~KRXFeedItemDetailControllerTemplate() override;

    // Builds the view through the kind's hook and becomes its table's source; the kinds' factories
    // call it once the object is whole.
    void _initView();

    // The hooks of the screen kinds.
    virtual void _initViewWithData() = 0;
    virtual void _updateViewWithDataLoadType(KRXFeedRootElement& element, int loadType) = 0;
    virtual GXTableView* _tableView() const = 0;
    virtual float _maxTableWidth() const = 0;
    // `cell` is the cell's element (an object value) or its dictionary value; `columnDefinition`
    // likewise. `wrap` says whether the view wants placing by the column's alignment.
    virtual pf::Ref<GXControl> _viewForTableCellColumnDefinitionDataColumnWidthWrapControlForAlignment(
        const pf::Value& cell, const pf::Value& columnDefinition, float columnWidth, bool& wrap) = 0;
    virtual pf::Ref<GXControl> _viewForTableColumnHeaderColumnWidth(const pf::Value& columnDefinition,
                                                                    float columnWidth) = 0;
    virtual bool _supportsViewDisplayMode(int32_t mode) = 0;
    virtual GXMetadataLinesLayer* _linesLayer() const = 0;

    void _handleUpdateWithFeedElementLoadType(KRXFeedRootElement& element, int loadType) override;

    // The page element's table, or null on property-list pages.
    KRXFeedTableElement* _tableElement() const;
    // The page dictionary's "table", or null on element pages.
    pf::Value _tableData() const;
    bool _hasHeader(GXTableView& table);
    float _widthOfColumnTableView(int32_t column, GXTableView& table);

    // What both kinds build alike.
    KRXFeedLabeledListElement* labeledList() const;
    std::vector<pf::Ref<GXControl>> _labelTitleViews() const;
    std::vector<pf::Ref<GXControl>> _labelValueViews() const;
    void _configureLinesLayer();
    // A text cell of a table: framed at the origin, as wide as its column, as tall as its text.
    static pf::Ref<GXControl> tableText(const std::string& text, float pointSize, int style, const PFColor* color,
                                        const std::optional<std::string>& alignment, float width);
    // The picture of an image spec shown as it is, or null with the failure logged.
    static pf::Ref<GXControl> imageCell(const pf::Value& spec);
    // A shelf the factory made, its channel data source keeping its controls (so a page update
    // keeps them); a bottom shelf also loads all its items at once. Null when it is no shelf.
    static pf::Ref<GXMediaShelfView> detailShelf(pf::Ref<GXControl> control, bool bottom);
    // Hands the shelf's channel data source the shelf's new element.
    static void updateShelf(GXMediaShelfView* shelf, const pf::Ref<KRXFeedElement>& element);
    // What a log line may show of a page value: URLs as scheme, host and path.
    static std::string loggableValue(const pf::Value& value);
    // The proxy of the main image, with the default image as its placeholder or in its place.
    static pf::IRef<GXImageProxy> mainImageProxy(const pf::Value& image, const pf::Value& defaultImage);

private:
    // The cells of a row and the column definitions, either form of page.
    std::vector<pf::Value> rowCells(int32_t row) const;
    std::vector<pf::Value> columnDefinitions() const;
    std::optional<std::string> columnAlignment(const pf::Value& definition) const;

    int32_t _displayMode = 0;
    // The table this screen feeds, so that it can let go of it as it ends.
    pf::Weak<GXTableView> _table;
};
