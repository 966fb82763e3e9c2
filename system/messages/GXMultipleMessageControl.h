/*
 * Declares the control that shows a message as a grid of pages and is its own data source for the
 * grid and the button list. The counts set by _configureGrid() are what the grid methods answer,
 * so they have to be set before the grid asks.
 */
#pragma once

#include "ui/controllers/KRXAutoDismissable.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>

class GXBlueGlowSelectionLozengeLayer;
class GXBlueGlowSelectionLozengeLayerBacking;
class GXHeaderControl;
class KRXMessage;
namespace pf {
class Notification;
}

// A message of several entries on the whole screen: its title as the header, its entries (six at
// most) as a grid of pages, and a Continue row below them.
class GXMultipleMessageControl final : public GXControl,
                                       public KRXAutoDismissable,
                                       public GXGridViewDataSource,
                                       public GXListViewDataSource {
public:
    // The identifier must be the one the dialog is posted under, since autoDismiss() closes the
    // dialog by it. The message must not be null: its title and entries are read during
    // construction.
    GXMultipleMessageControl(std::string identifier, pf::Ref<KRXMessage> message);

    const std::string& identifier() const { return _identifier; }
    KRXMessage* message() const { return _message.get(); }
    GXHeaderControl* headerControl() const { return _headerControl.get(); }
    GXGridView* grid() const { return _grid.get(); }
    GXListView* buttonList() const { return _buttonList.get(); }
    int32_t gridConfig_NumberOfColumns() const { return _gridConfig_NumberOfColumns; }
    int32_t gridConfig_NumberOfItems() const { return _gridConfig_NumberOfItems; }

    void _configureGrid(GXGridView& grid);

    // The capped count, not the size of the message: with eight entries the grid is told six.
    std::optional<int32_t> numberOfItemsInGrid(GXGridView&) override { return _gridConfig_NumberOfItems; }
    std::optional<int32_t> numberOfColumnsInGrid(GXGridView&) override { return _gridConfig_NumberOfColumns; }
    std::optional<pf::Ref<GXControl>> gridItemAtIndex(GXGridView&, int32_t index) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) override { return 1; }
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&, const pf::IndexPath&) override;

    pf::Size sizeThatFits(pf::Size proposed) const override;
    void layoutSubcontrols() override;

    // Both arguments are ignored, so autoDismiss() dismisses whatever was set here.
    void setAllowAutoDismissWithResult(bool, int64_t) override {}
    bool autoDismiss() override;

private:
    // Private, so outside code can neither delete a control nor put one on the stack; owners hold
    // it through pf::Ref.
    ~GXMultipleMessageControl() override;
    // The screen's size changed: the grid lays itself out again.
    void _windowMaxBoundsChanged(pf::Notification* notification);

    const std::string _identifier;
    const pf::Ref<KRXMessage> _message;
    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXGridView> _grid;
    pf::Ref<GXListView> _buttonList;
    pf::Ref<GXBlueGlowSelectionLozengeLayer> _cursor;
    pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> _backing;
    // Zero until _configureGrid() has run, which the constructor does before it returns.
    int32_t _gridConfig_NumberOfColumns = 0;
    int32_t _gridConfig_NumberOfItems = 0;
};
