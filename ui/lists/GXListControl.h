#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <vector>

class GXMenuListItemProvider;
class GXProvider;
class GXScrollControl;
class GXSelectionLozengeLayer;

namespace pf {
class Notification;
}

inline constexpr const char* ListControlSelectionChangedNotification =
    "ListControlSelectionChangedNotification";
// The lozenge style that draws no lozenge.
inline constexpr int32_t kGXListControlNoLozenge = 3;

// The vertical menu list: rows top down in a scroll control, from providers (a datum that is a
// control is its own row, any other is made by the provider's factory) or from a menu-list data
// source. The list keeps a selected row, which holds the focus while the list has it and is kept
// in the middle of the list; Up and Down move the selection row by row. A chosen row reaches the
// row's own selection handler, else the list's.
class GXListControl : public GXControl, public GXListControlInterface {
public:
    GXListControl();
    static pf::Ref<GXListControl> listControl();

    const std::vector<pf::IRef<GXProvider>>& providers() const { return _providers; }
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    void setProvider(pf::IRef<GXProvider> provider);
    // Held weakly: a screen is usually its own list's data source.
    void setDatasource(pf::IWeak<GXMenuListItemProvider> datasource);
    GXMenuListItemProvider* datasource() const;

    int32_t dataCount() const override;
    int64_t selection() const override { return _selection; }
    void setSelection(int64_t index);
    void reload();
    GXControl* rowAtIndex(int64_t index) const;
    float heightForRowAtIndex(int64_t index) const;

    int32_t selectionLozengeStyle() const { return _lozengeStyle; }
    void setSelectionLozengeStyle(int32_t style);
    GXSelectionLozengeLayer* selectionLozenge() const { return _topWidget.get(); }
    GXSelectionLozengeLayer* selectionLozengeBacking() const { return _bottomWidget.get(); }
    // The height the list needs for its rows, at most `maximum`: whole rows only, with room for
    // the lozenge's glow.
    float listHeightToMaximum(float maximum) const;
    GXScrollControl* scrollControl() const { return _scroll.get(); }

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    GXControl* initialFocus() override;

    std::vector<pf::Ref<pf::Object>> visibleRowsAndRange(GXIndexRange* range) const override;
    const pf::Object* notificationObject() const override { return this; }

protected:
    ~GXListControl() override;

private:
    struct Row {
        pf::Ref<GXControl> control;
        pf::Value datum;
        float height = 0;
    };
    void rebuildRows();
    void observeProviders(bool observe);
    void _providerDataSetChanged(pf::Notification* notification);
    void placeRows();
    void placeLozenge();
    void focusSelectedRow();
    void postSelectionChanged();
    bool moveSelection(int direction);
    float glowAllowance() const;

    pf::Ref<GXScrollControl> _scroll;
    pf::Ref<GXControl> _plane;
    std::vector<pf::IRef<GXProvider>> _providers;
    pf::IWeak<GXMenuListItemProvider> _datasource;
    std::vector<Row> _rows;
    int64_t _selection = 0;
    int32_t _lozengeStyle = 0;
    pf::Ref<GXSelectionLozengeLayer> _topWidget;
    pf::Ref<GXSelectionLozengeLayer> _bottomWidget;
};
