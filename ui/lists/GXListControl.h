#pragma once

#include "platform/graphics/AnimationDelegate.h"
#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <vector>

class GXBlueGlowSelectionLozengeLayer;
class GXBlueGlowSelectionLozengeLayerBacking;
class GXDividerProvider;
class GXGridControl;
class GXLegacyProvider;
class GXMenuListItemProvider;
class GXProvider;
class GXScrollControl;
class GXSelectionLozengeLayer;
class ListAnimationDelegate;

namespace pf {
class Notification;
class Timer;
}  // namespace pf

inline constexpr const char* ListControlSelectionChangedNotification = "ListControlSelectionChangedNotification";
inline constexpr const char* ListControlScrollWillStopNotification = "ListControlScrollWillStopNotification";
// The lozenge style that draws no lozenge.
inline constexpr int32_t kGXListControlNoLozenge = 3;

// The vertical menu list: a one-column grid of its providers' rows inside a scroll control, or
// of a menu-list data source's rows, with a glowing lozenge that slides to the selected row.
// The list moves its selection itself on Up and Down (one row a press, an accelerating
// auto-scroll while held); the focus enters the selected row only once the list is still.
// Divider rows can stand between its providers. Two index spaces meet here: the scroll index
// (a row of the grid, divider rows included) and the data index (a datum of the owner's
// providers, or the data source's row).
class GXListControl : public GXControl, public GXListControlInterface {
public:
    GXListControl();
    static pf::Ref<GXListControl> listControl();

    // Providers and dividers.
    const std::vector<pf::IRef<GXProvider>>& providers() const { return _providers; }
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    void setProvider(pf::IRef<GXProvider> provider);
    // Held weakly: a screen is usually its own list's data source. Turns dividers off.
    void setDatasource(pf::IWeak<GXMenuListItemProvider> datasource);
    GXMenuListItemProvider* datasource() const;
    bool showsDividers() const { return _showsDividers; }
    void setShowsDividers(bool shows);
    bool firstDividerVisible() const { return _firstDividerVisible; }
    void setFirstDividerVisible(bool visible);
    void setNameForProvider(const std::optional<std::string>& label, const GXProvider* provider);
    void setCurrentDividersHidden(bool hidden);
    // Only for a list fed by a data source; rows are the data source's.
    void addDividerAtIndexWithLabel(int32_t row, const std::optional<std::string>& label);
    void removeDividerAtIndex(int32_t row);
    void removeDividers();

    int32_t dataCount() const override;
    pf::IRef<GXProvider> providerForDataAtIndex(int32_t index, int32_t* providerIndex) const;
    int32_t dataIndexForScrollIndex(int32_t scrollIndex) const;
    int32_t scrollIndexForDataIndex(int32_t dataIndex) const;

    // Selection (data indexes).
    int64_t selection() const override;
    void setSelection(int64_t index);
    int32_t scrollSelection() const { return _scrollSelection; }
    GXControl* selectedObject() const;
    bool selectionEntered() const { return _selectionEntered; }
    void clearSavedSelection();
    void updateSavedSelection();
    void reload();
    // The row of a data index when its control exists.
    GXControl* rowAtIndex(int64_t index) const;
    float heightForRowAtIndex(int64_t index) const;

    // Appearance.
    int32_t selectionLozengeStyle() const { return _style; }
    void setSelectionLozengeStyle(int32_t style);
    GXSelectionLozengeLayer* selectionLozenge() const;
    GXSelectionLozengeLayer* selectionLozengeBacking() const;
    void setShowsWidgetBackingLayer(bool shows);
    bool usesDimmedUnfocusedBackground() const;
    void setUsesDimmedUnfocusedBackground(bool dimmed);
    bool displaysSelectionWidget() const { return !_widgetHidden; }
    void setDisplaysSelectionWidget(bool displays);
    bool lastItemCentered() const;
    void setLastItemCentered(bool centered);
    void setTopMargin(float factor);
    void setBottomMargin(float factor);
    GXScrollControl* scrollControl() const { return _scroller.get(); }
    GXGridControl* gridControl() const { return _list.get(); }
    // The height the list needs for its rows, at most `maximum`: whole rows only, with room for
    // the lozenge's glow.
    float listHeightToMaximum(float maximum) const;
    std::string accessibilityLabel() const override;

    // Held-key scrolling state, for the screens and tests that watch it.
    bool scrollTimersRunning() const { return _delayTimer || _repeatTimer; }
    double repeatRate() const { return _calculateRepeatRate(); }
    double repeatAccumulator() const { return _repeatAccumulator; }
    bool animating() const;

    bool gxEventAction(GXEvent& event) override;
    void layoutSubcontrols() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    GXControl* initialFocus() override;

    // The data rows in view in data order and their range of data indexes; divider rows are
    // left out.
    std::vector<pf::Ref<pf::Object>> visibleRowsAndRange(GXIndexRange* range) const override;
    const pf::Object* notificationObject() const override { return this; }

    // The animation delegate's hooks.
    void _leaveSelection();

protected:
    ~GXListControl() override;

private:
    friend class ListAnimationDelegate;

    bool legacy() const;
    GXLegacyProvider* legacyProvider() const;
    std::vector<GXDividerProvider*> dividerProviders() const;
    void _updateProviders();
    void hideFirstDivider();
    int32_t rowCount() const;
    bool isDividerRow(int32_t scrollIndex) const;
    bool rowAcceptsFocus(int32_t scrollIndex) const;
    int32_t _forwardIndexForRowCount(int32_t count, bool* hitBoundary) const;
    int32_t _backwardIndexForRowCount(int32_t count, bool* hitBoundary) const;
    void _makeSelectionFocusable();
    void _setNewScrollIndex(int32_t index);
    void updateScrollPosition();
    void placeLozenge();
    void _enterSelection();
    void saveSelection();
    void refill();
    void restoreSelection();
    void gridUpdatedWork();
    void _gridDataWillBeUpdated(pf::Notification*);
    void _gridDataUpdated(pf::Notification*);
    void _scrollInitiated(pf::Notification*);
    void _scrollCompleted(pf::Notification*);
    void _updatePersistentSavedSelection();
    void _restorePersistentSavedSelection();
    void postSelectionChanged();
    float glowAllowance(float* bottom, float* top, float* edge) const;
    std::vector<GXSelectionLozengeLayer*> widgets() const;

    // Held keys.
    bool _scrollStep(GXEvent& event, bool down);
    bool _shouldEatUnhandledDirectionalEvent(GXEvent& event) const;
    void _startRepeatTimerMovingDown(bool down);
    void _startAutoScroll(bool down);
    void _repeatTimerFired(bool down);
    double _calculateRepeatRate() const;
    void _slowToStopRepeatTimerMovingDown(bool down);
    void _stopRepeatTimer();
    void _performScrollInitiationActivities();
    void _performScrollTerminationActivities();
    void scheduleRepeatTick(bool down);

    std::vector<pf::IRef<GXProvider>> _providers;
    pf::Ref<GXBlueGlowSelectionLozengeLayer> _topWidget;
    pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> _bottomWidget;
    pf::Ref<GXScrollControl> _scroller;
    pf::Ref<GXGridControl> _list;
    pf::Ref<ListAnimationDelegate> _animationDelegate;
    pf::Ref<pf::Timer> _pokeTimer;
    pf::Ref<pf::Timer> _delayTimer;
    pf::Ref<pf::Timer> _repeatTimer;
    pf::Ref<pf::Timer> _finalizeTimer;
    double _repeatStart = 0;
    double _repeatAccumulator = 0;
    int32_t _scrollSelection = 0;
    int32_t _savedSelection = 0;
    int32_t _style = 0;
    bool _handlingProviderChange = false;
    bool _showsDividers = false;
    bool _firstDividerVisible = false;
    bool _showBackingLayer = true;
    bool _selectionEntered = false;
    bool _widgetHidden = false;
    bool _needsUpdate = false;
    bool _turboEngaged = false;
    bool _movingDown = false;
};

// Counts the lozenge's and the scroller's running animations: the list leaves its selection when
// the first starts and lays out (entering it again) when the last ends.
class ListAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit ListAnimationDelegate(GXListControl* list) : _list(list) {}
    void incrementBalance();
    void decrementBalance();
    bool scrolling() const { return _animationBalance > 0; }
    void clearScroll() { _list = nullptr; }
    void animationDidStart(pf::Animation&) override { incrementBalance(); }
    void animationDidStopFinished(pf::Animation&, bool) override { decrementBalance(); }

private:
    ~ListAnimationDelegate() override = default;

    pf::Weak<GXListControl> _list;
    int32_t _animationBalance = 0;
};
