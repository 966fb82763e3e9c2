#pragma once

#include "platform/base/IndexPath.h"
#include "ui/lists/GXGridView.h"

#include <optional>
#include <string>
#include <vector>

class GXBlueGlowSelectionLozengeLayer;
class GXBlueGlowSelectionLozengeLayerBacking;
class GXListView;
class ListViewAnimationDelegate;

// What a list asks of whoever feeds it, in index paths (section, row); every answer is optional
// (nullopt: not answered).
class GXListViewDataSource {
public:
    virtual std::optional<int32_t> numberOfSectionsInList(GXListView&) { return std::nullopt; }
    virtual std::optional<int32_t> listNumberOfRowsInSection(GXListView&, int32_t) {
        return std::nullopt;
    }
    // Not answered: the list has no headers; null: this section has none.
    virtual std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView&, int32_t) {
        return std::nullopt;
    }
    virtual std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView&,
                                                                           const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<std::string> listItemIDForIndexPath(GXListView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<pf::Ref<pf::IndexPath>> listIndexPathForItemID(GXListView&,
                                                                        const std::string&) {
        return std::nullopt;
    }

protected:
    ~GXListViewDataSource() = default;
};

// What a list tells and asks of its delegate. A header position carries a null path. The
// notices answer whether the delegate took them.
class GXListViewDelegate {
public:
    virtual std::optional<float> listHeightForItemAtIndexPath(GXListView&, const pf::IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<float> listHeightForSectionHeader(GXListView&, int32_t) {
        return std::nullopt;
    }
    virtual bool listWillFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }
    virtual bool listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }
    virtual bool listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }
    virtual bool listDidPlayItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }
    virtual bool listWasActivated(GXListView&) { return false; }
    virtual bool listDidFinishLayout(GXListView&) { return false; }
    virtual bool listWillDisplayItemAtIndexPath(GXListView&, const pf::IndexPath&) { return false; }
    virtual bool listWillUnFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }
    virtual bool listDidUnFocusItemAtIndexPath(GXListView&, const pf::IndexPath*) { return false; }

protected:
    ~GXListViewDelegate() = default;
};

// The vertical list of menus and settings: a one-column grid whose rows stand in sections, each
// optionally led by a header. It keeps its own selection (the scroll selection): Up and Down
// move it a row at a time, held buttons faster and faster, and a lozenge (cursor over a backing)
// glides to it while the scroll control scrolls; only when all motion has stopped does the row
// itself take the focus. The cursor and backing are the list's; its owner puts them in a view.
// Main thread.
class GXListView : public GXGridView, public GXGridViewDataSource {
public:
    GXListView();

    void setDataSource(pf::IWeak<GXListViewDataSource> dataSource);
    pf::IRef<GXListViewDataSource> listDataSource() const { return _listDataSource.strongRef(); }
    void setDelegate(pf::IWeak<GXListViewDelegate> delegate) { _listDelegate = std::move(delegate); }
    pf::IRef<GXListViewDelegate> listDelegate() const { return _listDelegate.strongRef(); }

    GXBlueGlowSelectionLozengeLayer* cursor() const { return _cursor.get(); }
    void setCursor(pf::Ref<GXBlueGlowSelectionLozengeLayer> cursor);
    GXBlueGlowSelectionLozengeLayerBacking* backingCursor() const { return _backingCursor.get(); }
    void setBackingCursor(pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> backing);

    // Positions and index paths.
    pf::Ref<pf::IndexPath> _dataIndexPathFromGridIndex(int32_t position, int32_t* section) const;
    int32_t _gridIndexForDataIndexPath(const pf::IndexPath& path) const;

    void selectRowAtIndexPath(const pf::IndexPath& path);
    pf::Ref<pf::IndexPath> selectedIndexPath() const;
    int32_t selectedIndex() const override { return _scrollSelection; }
    int32_t selection() const { return _scrollSelection; }
    void selectItemAtIndex(int32_t position) override;
    GXControl* visibleRowAtIndexPath(const pf::IndexPath& path) const;
    // The loaded controls (headers among them) and the positions they hold.
    const std::vector<pf::Ref<GXControl>>& visibleRowsAndRange(GXIndexRange* range) const {
        return visibleControlsWithRange(range);
    }
    std::vector<pf::Ref<pf::IndexPath>> indexPathsForRowsInRect(const pf::Rect& rect);
    void reloadItemAtIndexPath(const pf::IndexPath& path);
    float listHeightToMaximum(float maximum);

    bool isDimmed() const { return _dimmed; }
    void setDimmed(bool dimmed);
    bool avoidsInhibitingFocus() const { return _avoidsInhibitingFocus; }
    void setAvoidsInhibitingFocus(bool avoids) { _avoidsInhibitingFocus = avoids; }
    void setAvoidsInhibitingFocus() { _avoidsInhibitingFocus = true; }
    void setLastItemCentered(bool) {}
    bool lastItemCentered() const { return false; }
    bool focusDirectlyOnControl(GXControl* control) override;
    bool selectionEntered() const { return _selectionEntered; }
    bool turboEngaged() const { return _turboEngaged; }
    int32_t animationBalance() const;
    // Positions per tick of held scrolling now.
    double repeatRate() const { return _calculateRepeatRate(); }
    bool isHeldScrolling() const { return _repeatTimer || _delayTimer; }

    // Overrides of the grid.
    void reload() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void populateDataCache(GXContainerViewDataCache& cache) override;
    pf::Ref<GXControl> itemAtIndex(int32_t index) override;
    std::optional<std::string> itemIDAtIndex(int32_t index) override;
    int32_t indexForItemID(const std::string& itemID) override;
    float heightForItemAtIndex(int32_t index) override;
    void willDisplayItemAtIndex(int32_t index) override;
    int32_t willFocusItemAtIndex(int32_t index) override;
    void didFocusItemAtIndex(int32_t index) override;
    void willUnFocusItemAtIndex(int32_t index) override;
    void didUnFocusItemAtIndex(int32_t index) override;
    bool didSelectItemAtIndex(int32_t index) override;
    bool didPlayItemAtIndex(int32_t index) override;
    bool hasItemDelegate() const override { return bool(listDelegate()); }

    std::string accessibilityLabel() const override;
    bool isAccessibilityElement() const override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

    // The animation balance's hooks (ListViewAnimationDelegate).
    void _animationBalanceRose(int32_t before);
    void _animationBalanceFell(int32_t before);

private:
    ~GXListView() override;

    struct Section {
        bool hasHeader = false;
        int32_t rows = 0;
    };

    int32_t _forwardIndexForRowCount(int32_t count, bool* hitBoundary);
    int32_t _backwardIndexForRowCount(int32_t count, bool* hitBoundary);
    void _setNewScrollIndex(int32_t index);
    void _updateScrollPosition();
    void _updateCursorFrame();
    void _enterCurrentSelection();
    void _leaveCurrentSelection();
    void _restoreCurrentSelectionIndex();
    void _ensureSelectionFocusable();
    bool _scrollUp(GXEvent& event);
    bool _scrollDown(GXEvent& event);
    bool _step(GXEvent& event, bool down);
    bool _handleDirection(GXEvent& event, bool down);
    void _startRepeatTimerMovingDown(bool down);
    void _startAutoScroll(bool down);
    double _calculateRepeatRate() const;
    void _repeatTimerFired(bool down);
    void _stopRepeatTimer();
    void _slowToStopRepeatTimerMovingDown(bool down);
    void _scrollNotice(pf::Notification* notification);
    void _focusCursorFrameChanged(pf::Notification* notification);
    void installActions(GXControl& layer);
    int32_t headersBefore(int32_t position) const;
    int32_t rowCountWithoutHeaders() const;
    GXScrollControl* scroller();

    pf::Ref<GXBlueGlowSelectionLozengeLayer> _cursor;
    pf::Ref<GXBlueGlowSelectionLozengeLayerBacking> _backingCursor;
    pf::Ref<ListViewAnimationDelegate> _animationDelegate;
    pf::Ref<pf::Timer> _pokeTimer;
    pf::Ref<pf::Timer> _delayTimer;
    pf::Ref<pf::Timer> _repeatTimer;
    double _repeatStart = 0;
    double _repeatAccumulator = 0;
    int32_t _scrollSelection = 0;
    int32_t _savedSelection = 0;
    bool _turboEngaged = false;
    bool _movingDown = false;
    bool _selectionEntered = false;
    bool _dimmed = false;
    bool _avoidsInhibitingFocus = false;
    // The position the delegate last heard had the focus, until the selection is left.
    int32_t _toldFocusIndex = GXNotFound;

    std::vector<Section> _sections;
    bool _haveSectionModel = false;
    pf::IWeak<GXListViewDataSource> _listDataSource;
    pf::IWeak<GXListViewDelegate> _listDelegate;
};

// Counts the list's running cursor animations and scrolls; the list takes the focus off its
// rows while the count is above 0.
class ListViewAnimationDelegate final : public pf::Object, public pf::AnimationDelegate {
public:
    explicit ListViewAnimationDelegate(GXListView* list) : _list(list) {}
    void clearScroll() { _list = nullptr; }
    void incrementBalance();
    void decrementBalance();
    bool scrolling() const { return _animationBalance > 0; }
    int32_t animationBalance() const { return _animationBalance; }
    void animationDidStart(pf::Animation&) override { incrementBalance(); }
    void animationDidStopFinished(pf::Animation&, bool) override { decrementBalance(); }

private:
    ~ListViewAnimationDelegate() override = default;

    pf::Weak<GXListView> _list;
    int32_t _animationBalance = 0;
};
