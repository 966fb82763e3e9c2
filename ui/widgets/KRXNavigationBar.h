#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <string>

class GXImageControl;
class GXPanelControl;
class KRXBindingAdaptor;
class KRXImageControl;
namespace pf {
class Timer;
}

// The index of no item.
inline constexpr int32_t kKRXNavigationBarNotFound = 2147483647;

// A bar of categories across the top of a screen: one control per item in a row that scrolls
// to keep the focused item centred, a glow under the focused item, and a selection that follows
// the focus once it rests (0.6 s after the last move, or at the release of a held button, never
// sooner than 0.3 s after the last move). Items and the selected item can be bound to another
// object's properties.
class KRXNavigationBar : public GXControl {
public:
    using ControlCreationBlock = std::function<pf::Ref<GXControl>(const pf::Value& item)>;

    KRXNavigationBar() : KRXNavigationBar(0) {}
    explicit KRXNavigationBar(uint32_t style);

    uint32_t barStyle() const { return _barStyle; }
    void registerControlCreationBlock(ControlCreationBlock block);
    const pf::Value& items() const { return _items; }
    void setItems(const pf::Value& items);
    const pf::Value& selectedItem() const { return _selectedItem; }
    void setSelectedItem(const pf::Value& item);
    int32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(int32_t index);
    int32_t _focusedIndexValue() const { return _focusedIndex; }

    static const std::string& ItemsBinding();
    static const std::string& SelectedItemBinding();
    void bindItemsBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                    const pf::Value& options);
    void bindSelectedItemBindingToObjectWithKeyPathOptions(pf::Object& object,
                                                           const std::string& keyPath,
                                                           const pf::Value& options);
    void updateBoundItems();
    void updateBoundSelectedItem();

    GXPanelControl* panel() const { return _panel.get(); }
    KRXImageControl* glow() const { return _glow.get(); }

    pf::Size sizeThatFits(pf::Size proposed) const override;
    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void windowMaxBoundsChanged() override;

protected:
    ~KRXNavigationBar() override;

    void _setupGlowImage();
    void _setGlowBounds(const pf::Rect& bounds);
    pf::Ref<GXControl> _titleControlForObject(const pf::Value& item);
    void _restoreSelection(const pf::Value& previousItem, int32_t previousIndex);
    void _updateSelectedIndex();
    void _setSelectedIndex(int32_t index);
    void _setPanelFocusedControl();
    void _selectedCategoryDidChange();
    void _updateRepositioning();
    void _clearSelectedIndexTimer();
    void _setupSelectedIndexTimer(double interval);

private:
    size_t itemCount() const;
    bool commitPending() const;
    void loadGradient();

    pf::Ref<pf::Timer> _updateSelectedIndexTimer;
    pf::Ref<GXPanelControl> _panel;
    pf::Ref<KRXImageControl> _glow;
    bool _rebuildPanel = false;
    int32_t _selectedIndex = kKRXNavigationBarNotFound;
    float _topMargin = 0;
    float _panelHeight = 0;
    pf::Ref<GXImageControl> _backgroundGradient;
    ControlCreationBlock _controlCreationBlock;
    bool _needsUpdateOfSelectedItem = false;
    bool _needsUpdateOfItems = false;
    bool _centerFocusLayout = true;
    pf::Value _items;
    // Held until replaced, so that a bound owner's object outlives nothing it relies on.
    pf::Value _selectedItem;
    int32_t _focusedIndex = kKRXNavigationBarNotFound;
    uint32_t _barStyle = 0;
    // Seconds on the monotonic clock at the last move of the focus.
    double _timeSinceFocusMoved = 0;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
};
