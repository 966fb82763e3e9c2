#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/lists/GXTableView.h"

#include <optional>
#include <string>
#include <vector>

// The texts of a small table: rows of strings in the order added, and an optional header row.
class KRXFeedTextTableDataSet final : public pf::Object {
public:
    const std::vector<std::vector<std::string>>& rows() const { return _rows; }
    // An array of strings becomes a row (other items as empty texts); null is ignored; anything
    // else is refused with a log line.
    void addRow(const pf::Value& row);
    const std::optional<std::vector<std::string>>& headerLabels() const { return _headerLabels; }
    void setHeaderLabels(std::optional<std::vector<std::string>> labels) { _headerLabels = std::move(labels); }

private:
    ~KRXFeedTextTableDataSet() override = default;
    std::vector<std::vector<std::string>> _rows;
    std::optional<std::vector<std::string>> _headerLabels;
};

// Fills a table with the data set's texts in equal cells: every size comes from four numbers,
// in screen points. Main thread.
class KRXFeedUniformTextTableViewController final : public pf::Object,
                                                    public GXTableViewDataSource,
                                                    public GXTableViewDelegate {
public:
    const pf::Ref<KRXFeedTextTableDataSet>& dataSet() const { return _dataSet; }
    // A different set is counted afresh.
    void setDataSet(pf::Ref<KRXFeedTextTableDataSet> dataSet);
    const pf::Value& cellTextAttributes() const { return _cellTextAttributes; }
    void setCellTextAttributes(pf::Value attributes) { _cellTextAttributes = std::move(attributes); }
    const pf::Value& headerTextAttributes() const { return _headerTextAttributes; }
    void setHeaderTextAttributes(pf::Value attributes) { _headerTextAttributes = std::move(attributes); }
    float cellWidth() const { return _cellWidth; }
    void setCellWidth(float width) { _cellWidth = width; }
    float cellHeight() const { return _cellHeight; }
    void setCellHeight(float height) { _cellHeight = height; }
    float headerWidth() const { return _headerWidth; }
    void setHeaderWidth(float width) { _headerWidth = width; }
    float headerHeight() const { return _headerHeight; }
    void setHeaderHeight(float height) { _headerHeight = height; }

    int32_t numberOfRowsInTableView(GXTableView& table) override;
    // The longest row's length, counted once per data set.
    int32_t numberOfColumnsInTableView(GXTableView& table) override;
    int32_t numberOfHeaderColumnsInTableView(GXTableView& table) override;
    pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView& table, int32_t row, int32_t column) override;
    // Columns beyond the labels get an empty control.
    std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView& table, int32_t column) override;
    float tableViewWidthForHeaderColumn(GXTableView&, int32_t) override { return _headerWidth; }
    float tableViewWidthForColumn(GXTableView&, int32_t) override { return _cellWidth; }
    float tableViewHeightForRow(GXTableView&, int32_t) override { return _cellHeight; }
    float headerHeightForTableView(GXTableView&) override { return _headerHeight; }

private:
    ~KRXFeedUniformTextTableViewController() override = default;

    pf::Ref<KRXFeedTextTableDataSet> _dataSet;
    pf::Value _cellTextAttributes;
    pf::Value _headerTextAttributes;
    float _cellWidth = 0;
    float _cellHeight = 0;
    float _headerWidth = 0;
    float _headerHeight = 0;
    int32_t _cachedColumnCount = 0;
};
