#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <optional>
#include <vector>

class GXTableRow;
class GXTableView;

// What a table asks of whoever fills it. The header operations are optional: a source that
// does not answer `tableViewHeaderForColumn` (nullopt) has no header row, and only a source
// that answers it is asked for the header columns' widths.
class GXTableViewDataSource {
public:
    virtual int32_t numberOfRowsInTableView(GXTableView&) = 0;
    virtual int32_t numberOfColumnsInTableView(GXTableView&) = 0;
    virtual int32_t numberOfHeaderColumnsInTableView(GXTableView&) = 0;
    virtual pf::Ref<GXControl> tableViewItemForRowInColumn(GXTableView&, int32_t row, int32_t column) = 0;
    virtual std::optional<pf::Ref<GXControl>> tableViewHeaderForColumn(GXTableView&, int32_t) { return std::nullopt; }
    virtual float tableViewWidthForHeaderColumn(GXTableView&, int32_t) { return 0; }

protected:
    ~GXTableViewDataSource() = default;
};

// The table's sizes: column widths, data row heights (rows counted from 0) and the header's.
class GXTableViewDelegate {
public:
    virtual float tableViewWidthForColumn(GXTableView&, int32_t column) = 0;
    virtual float tableViewHeightForRow(GXTableView&, int32_t row) = 0;
    virtual float headerHeightForTableView(GXTableView&) = 0;

protected:
    ~GXTableViewDelegate() = default;
};

// A small table of controls that does not scroll: an optional header row over the data rows,
// each a GXTableRow that centres one control in each column. Rows are built lazily: a new data
// source marks a reload that the next layout, size query or header query carries out.
// y grows upward, so the header is the top row and the data rows stack below it.
class GXTableView : public GXControl {
public:
    GXTableView();

    pf::IRef<GXTableViewDataSource> dataSource() const { return _dataSource.strongRef(); }
    void setDataSource(pf::IWeak<GXTableViewDataSource> dataSource);
    pf::IRef<GXTableViewDelegate> delegate() const { return _delegate.strongRef(); }
    void setDelegate(pf::IWeak<GXTableViewDelegate> delegate) { _delegate = std::move(delegate); }
    bool rowsUseColorBanding() const { return _rowsUseColorBanding; }
    void setRowsUseColorBanding(bool banding) { _rowsUseColorBanding = banding; }

    void reload();
    // The header row's lower edge; 0 without a header.
    double headerYOrigin();
    bool showingHeader() const { return _showingHeader; }
    const std::vector<pf::Ref<GXTableRow>>& rows() const { return _rows; }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXTableView() override;

private:
    void _reloadIfNeeded();
    void _createRows();
    const std::vector<double>& _widthValues();

    pf::IWeak<GXTableViewDataSource> _dataSource;
    pf::IWeak<GXTableViewDelegate> _delegate;
    bool _showingHeader = false;
    std::vector<pf::Ref<GXTableRow>> _rows;
    std::vector<double> _widthValuesCache;
    bool _widthValuesCached = false;
    bool _reloadNeeded = true;
    bool _rowsUseColorBanding = false;
};

// One row of a table: its items (null for an empty cell), each centred in its column.
class GXTableRow : public GXControl {
public:
    GXTableRow(std::vector<pf::Ref<GXControl>> items, std::vector<double> widthValues);
    static pf::Ref<GXTableRow> tableRowWithItemsWidthValues(std::vector<pf::Ref<GXControl>> items,
                                                            std::vector<double> widthValues);

    const std::vector<pf::Ref<GXControl>>& items() const { return _items; }
    const std::vector<double>& widthValues() const { return _widthValues; }

    // The sum of the column widths by the proposed height.
    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

protected:
    ~GXTableRow() override;

private:
    std::vector<pf::Ref<GXControl>> _items;
    std::vector<double> _widthValues;
};
