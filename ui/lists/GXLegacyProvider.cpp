#include "ui/lists/GXLegacyProvider.h"

#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListControlInterface.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <algorithm>

namespace {
constexpr const char* kDividerIndexKey = "dividerIndex";
}  // namespace

GXLegacyProvider::~GXLegacyProvider() = default;

GXMenuListItemProvider* GXLegacyProvider::datasource() const { return _source.strongRef().get(); }

int32_t GXLegacyProvider::dividerIndexOf(const GXHorizontalDividerControl& divider) {
    return int32_t(divider.valueForKey(kDividerIndexKey).intValue());
}

int32_t GXLegacyProvider::sourceCount() const {
    auto source = _source.strongRef();
    return source ? int32_t(source->itemCount()) : 0;
}

void GXLegacyProvider::addDividerAtIndexWithLabel(int32_t sourceRow, const std::optional<std::string>& label) {
    std::erase_if(_dividers, [&](const auto& divider) { return dividerIndexOf(*divider) == sourceRow; });
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setValueForKey(pf::Value(sourceRow), kDividerIndexKey);
    float inset = GXThemeInfo::sharedTheme()->textMenuDividerInset();
    divider->setStartOffset(inset);
    divider->setEndOffset(inset);
    if (label) divider->setLabel(*label);
    _dividers.push_back(std::move(divider));
    updateDividers();
}

void GXLegacyProvider::removeDividerAtIndex(int32_t sourceRow) {
    auto at = std::find_if(_dividers.begin(), _dividers.end(),
                           [&](const auto& divider) { return dividerIndexOf(*divider) == sourceRow; });
    if (at == _dividers.end()) return;
    _dividers.erase(at);
    updateDividers();
}

void GXLegacyProvider::removeDividers() {
    _dividers.clear();
    updateDividers();
}

void GXLegacyProvider::updateDividers() {
    if (_dividers.empty()) {
        _firstDividerIndex = _lastDividerIndex = 0;
        return;
    }
    std::stable_sort(_dividers.begin(), _dividers.end(),
                     [](const auto& a, const auto& b) { return dividerIndexOf(*a) < dividerIndexOf(*b); });
    _firstDividerIndex = dividerIndexOf(*_dividers.front());
    _lastDividerIndex = dividerIndexOf(*_dividers.back());
}

int32_t GXLegacyProvider::dataCount() const {
    int32_t count = sourceCount();
    // A divider shows only when a source row follows it.
    for (size_t k = 0; k < _dividers.size(); ++k)
        if (dividerIndexOf(*_dividers[k]) >= count) return count + int32_t(k);
    return count + int32_t(_dividers.size());
}

int32_t GXLegacyProvider::sourceRowForListRow(int32_t listRow, GXHorizontalDividerControl** divider) const {
    if (divider) *divider = nullptr;
    const int32_t n = int32_t(_dividers.size());
    if (n == 0 || listRow < _firstDividerIndex) return listRow;
    if (listRow > _lastDividerIndex + n - 1) return listRow - n;
    int32_t above = 0;
    for (int32_t k = 0; k < n; ++k) {
        int32_t row = dividerIndexOf(*_dividers[size_t(k)]) + k;
        if (row == listRow) {
            if (divider) *divider = _dividers[size_t(k)].get();
            return GXNotFound;
        }
        if (row > listRow) break;
        ++above;
    }
    return listRow - above;
}

int32_t GXLegacyProvider::datasourceIndexForProviderIndex(int32_t listRow) const {
    return sourceRowForListRow(listRow, nullptr);
}

int32_t GXLegacyProvider::providerIndexForDatasourceIndex(int32_t sourceRow) const {
    if (_dividers.empty() || sourceRow < _firstDividerIndex) return sourceRow;
    if (sourceRow > _lastDividerIndex) return sourceRow + int32_t(_dividers.size());
    int32_t above = 0;
    for (const auto& divider : _dividers)
        if (dividerIndexOf(*divider) <= sourceRow) ++above;
    return sourceRow + above;
}

pf::Value GXLegacyProvider::dataAtIndex(int32_t index) const {
    GXHorizontalDividerControl* divider = nullptr;
    int32_t row = sourceRowForListRow(index, &divider);
    if (divider) return pf::Value(pf::Ref<GXHorizontalDividerControl>(divider));
    return pf::Value(row);
}

std::optional<std::string> GXLegacyProvider::hashForDataAtIndex(int32_t index) const {
    int32_t row = sourceRowForListRow(index, nullptr);
    auto source = _source.strongRef();
    if (row == GXNotFound || !source) return std::nullopt;
    return source->titleForRow(row);
}

pf::IRef<GXControlFactory> GXLegacyProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(const_cast<GXLegacyProvider*>(this));
}

pf::Ref<GXControl> GXLegacyProvider::controlForData(const pf::Value& datum, GXControl*, GXControl*) {
    if (auto divider = datum.objectValueAs<GXHorizontalDividerControl>()) return divider;
    auto source = _source.strongRef();
    if (!source || !datum.isInteger()) return nullptr;
    pf::Ref<GXControl> item = source->itemForRow(datum.intValue());
    // A row its source says cannot be chosen is passed over by the list's selection.
    if (item && !source->rowSelectable(datum.intValue())) item->setAcceptsFocus(false);
    return item;
}

float GXLegacyProvider::heightForControlForData(const pf::Value& datum, GXControl*) {
    if (auto divider = datum.objectValueAs<GXHorizontalDividerControl>()) return divider->recommendedHeight();
    auto source = _source.strongRef();
    if (!source || !datum.isInteger()) return 0;
    float height = source->heightForRow(datum.intValue());
    return height != 0 ? height : GXThemeInfo::sharedTheme()->listRowHeight();
}
