/*
 * Holds the rows of a small text table and serves them to a table view as text controls. The table
 * view asks the controller for the counts and then for one control per cell or header; rows may
 * differ in length, and a missing cell becomes an empty text. The column count is cached until
 * another data set is given, so rows should be added before the table first asks for it.
 */
#include "channels/screens/KRXFeedTextTable.h"

#include "channels/script/KRXInstallableResourceManager.h"
#include "platform/services/KRXLog.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>

void KRXFeedTextTableDataSet::addRow(const pf::Value& row) {
    if (row.isNull()) return;
    if (!row.isArray()) {
        _KRXLog(3, kKRXFeedParserLog, "Expected array but got %@", row.typeName());
        return;
    }
    std::vector<std::string> texts;
    // Each item gives one text, even one that is not a string, so the later items keep their
    // columns. An empty array becomes a row without cells.
    for (const pf::Value& item : row.arrayValue()) texts.push_back(item.stringValue());
    _rows.push_back(std::move(texts));
}

void KRXFeedUniformTextTableViewController::setDataSet(pf::Ref<KRXFeedTextTableDataSet> dataSet) {
    // Compares identity, not contents: setting the same object again keeps the cached count.
    if (dataSet == _dataSet) return;
    _dataSet = std::move(dataSet);
    _cachedColumnCount = 0;
}

int32_t KRXFeedUniformTextTableViewController::numberOfRowsInTableView(GXTableView&) {
    return _dataSet ? int32_t(_dataSet->rows().size()) : 0;
}

int32_t KRXFeedUniformTextTableViewController::numberOfColumnsInTableView(GXTableView&) {
    // Zero stands for "not counted yet". Rows of 2, 4 and 3 texts give 4 columns; a set without
    // any texts is simply counted again at each call.
    if (_cachedColumnCount == 0 && _dataSet) {
        for (const auto& row : _dataSet->rows()) _cachedColumnCount = std::max(_cachedColumnCount, int32_t(row.size()));
    }
    return _cachedColumnCount;
}

int32_t KRXFeedUniformTextTableViewController::numberOfHeaderColumnsInTableView(GXTableView&) {
    return _dataSet && _dataSet->headerLabels() ? int32_t(_dataSet->headerLabels()->size()) : 0;
}

namespace {

// A text at the table's origin, as wide as its column and as tall as its text.
pf::Ref<GXControl> textCell(const std::string& text, const pf::Value& attributes, float width) {
    // The text goes in before the size is read, since the height comes from the rendered text. The
    // row height reported to the table is a separate number.
    auto cell = pf::make<GXTextControl>();
    cell->setTextWithAttributes(text, attributes);
    cell->setFrame({0, 0, width, cell->renderedSize().height});
    return cell;
}

}  // namespace

pf::Ref<GXControl> KRXFeedUniformTextTableViewController::tableViewItemForRowInColumn(GXTableView&, int32_t row,
                                                                                     int32_t column) {
    // The text stays empty for a place outside the data, such as column 3 of a row with two texts
    // in a table four columns wide.
    std::string text;
    if (_dataSet && row >= 0 && size_t(row) < _dataSet->rows().size()) {
        const auto& cells = _dataSet->rows()[size_t(row)];
        if (column >= 0 && size_t(column) < cells.size()) text = cells[size_t(column)];
    }
    return textCell(text, _cellTextAttributes, _cellWidth);
}

std::optional<pf::Ref<GXControl>> KRXFeedUniformTextTableViewController::tableViewHeaderForColumn(GXTableView&,
                                                                                                 int32_t column) {
    // Points into the data set's own labels to avoid a copy; null when there is no data set or no
    // header row.
    const auto* labels = _dataSet && _dataSet->headerLabels() ? &*_dataSet->headerLabels() : nullptr;
    if (labels && column >= 0 && size_t(column) < labels->size())
        return textCell((*labels)[size_t(column)], _headerTextAttributes, _headerWidth);
    return pf::make<GXControl>();
}
