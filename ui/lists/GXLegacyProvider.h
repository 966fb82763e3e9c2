#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXControlFactory.h"
#include "ui/lists/GXControlHeightFactory.h"

#include <vector>

class GXHorizontalDividerControl;
class GXMenuListItemProvider;

// A menu screen's row source as a provider, with divider rows before chosen source rows. Its
// indexes are list rows; a divider row's datum is the divider, any other row's its source row
// as a number. It observes nothing: the owner reloads the list when the source changes.
class GXLegacyProvider final : public pf::Object,
                               public GXProvider,
                               public GXControlFactory,
                               public GXControlHeightFactory {
public:
    GXLegacyProvider() = default;

    GXMenuListItemProvider* datasource() const;
    // Not retained: the menu screen that owns the list outlives it.
    void setDatasource(pf::IWeak<GXMenuListItemProvider> source) { _source = std::move(source); }

    void addDividerAtIndexWithLabel(int32_t sourceRow, const std::optional<std::string>& label);
    void removeDividerAtIndex(int32_t sourceRow);
    void removeDividers();
    size_t dividerCount() const { return _dividers.size(); }

    int32_t providerIndexForDatasourceIndex(int32_t sourceRow) const;
    // GXNotFound for a divider row.
    int32_t datasourceIndexForProviderIndex(int32_t listRow) const;

    int32_t dataCount() const override;
    pf::Value dataAtIndex(int32_t index) const override;
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl, GXControl* requester) override;
    float heightForControlForData(const pf::Value& datum, GXControl* requester) override;

private:
    ~GXLegacyProvider() override;
    static int32_t dividerIndexOf(const GXHorizontalDividerControl& divider);
    void updateDividers();
    // The source row of a list row, and the divider standing there (or none).
    int32_t sourceRowForListRow(int32_t listRow, GXHorizontalDividerControl** divider) const;
    int32_t sourceCount() const;

    pf::IWeak<GXMenuListItemProvider> _source;
    std::vector<pf::Ref<GXHorizontalDividerControl>> _dividers;
    int32_t _firstDividerIndex = 0;
    int32_t _lastDividerIndex = 0;
};
