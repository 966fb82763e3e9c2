#pragma once

#include "ui/core/controls/GXControl.h"
#include "ui/lists/GXListControlInterface.h"

#include <cstdint>
#include <vector>

class GXProvider;
class GXProviderGroup;

namespace pf {
class Notification;
}

// Posted (object: the grid) around a reload and around a rebuild of controls a provider's notice
// asked for.
inline constexpr const char* GXGridControlDataWillBeUpdated = "GXGridControlDataWillBeUpdated";
inline constexpr const char* GXGridControlDataUpdated = "GXGridControlDataUpdated";

// The data of one or more providers as rows of a fixed number of columns, top down. Only the
// rows its scroll control shows (and one row each side of the focused row) exist as controls;
// those that stay in view stay in place when the view moves.
class GXGridControl : public GXControl {
public:
    GXGridControl();
    static pf::Ref<GXGridControl> gridControl();

    // Providers.
    void setProviders(std::vector<pf::IRef<GXProvider>> providers);
    void setProvider(pf::IRef<GXProvider> provider);
    const std::vector<pf::IRef<GXProvider>>& providers() const;
    int32_t dataCount() const;
    pf::IRef<GXProvider> providerForDataAtIndex(int32_t index, int32_t* providerIndex) const;
    GXProviderGroup* group() const { return _group.get(); }
    // Passed to the factories as the control asking; the grid itself when none is set.
    GXControl* providerRequester() const;
    void setProviderRequester(GXControl* requester);

    // Layout settings. Gaps are normalised lengths; margins left and right fractions of the row
    // width (0 to 0.5); top and bottom factors in the 720-line design space.
    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t count);
    float horizontalGap() const { return _horizontalGap; }
    void setHorizontalGap(float gap);
    float verticalGap() const { return _verticalGap; }
    void setVerticalGap(float gap);
    float leftMargin() const { return _leftMargin; }
    float rightMargin() const { return _rightMargin; }
    void setLeftMargin(float margin);
    void setRightMargin(float margin);
    void setVerticalMargins(float margin);
    float topMargin() const { return _topMargin; }
    float bottomMargin() const { return _bottomMargin; }
    void setTopMargin(float factor);
    void setBottomMargin(float factor);
    void setAllColumnWidths(float fraction) { _allColumnWidths = fraction; }
    bool allRowsAreSameHeight() const { return _allRowsAreSameHeight; }
    void setAllRowsAreSameHeight(bool same) { _allRowsAreSameHeight = same; }
    bool wrapsNavigation() const { return _wrapsNavigation; }
    void setWrapsNavigation(bool wraps) { _wrapsNavigation = wraps; }
    // The grid accepts focus only while asked to and holding data.
    void setAcceptsFocus(bool accepts);

    // Queries.
    int32_t rowCount() const;
    double positionOfColumn(int32_t column) const;
    float heightOfControlAtIndex(int32_t index) const;
    float heightToMaximum(float maximum) const;
    double naturalHeight() const;
    GXIndexRange visibleRange() const { return _range; }
    const std::vector<pf::Ref<GXControl>>& visibleControlsWithRange(GXIndexRange* range) const;
    GXControl* visibleControlAtIndex(int32_t index) const;
    pf::Rect controlFrameAtIndex(int32_t index);
    pf::Rect controlFocusFrameAtIndex(int32_t index);
    bool controlAcceptsFocusAtIndex(int32_t index) const;
    pf::Size sizeThatFits(pf::Size proposed) const override;

    // Focus.
    void focusControlAtIndex(int32_t index);
    GXControl* initialFocus() override;
    bool focusDirectlyOnControl(GXControl* control) override;
    GXControl* focusedControlForEventFocusPoint(GXEvent& event, pf::Point& focusPoint) override;
    // The grid index of the focused control, GXNotFound when none.
    int32_t focusedIndex() const;

    void reloadData();
    void layoutSubcontrols() override;
    void visibleScrollRectChanged() override;
    void windowMaxBoundsChanged() override;
    bool gxEventAction(GXEvent& event) override;
    pf::KeyValueArray<GXControl> accessibilityControls() const override;

protected:
    ~GXGridControl() override;

private:
    void observeProviders(bool observe);
    void _providerDataSetChanged(pf::Notification* notification);
    void _providerItemsModified(pf::Notification* notification);
    void postNotice(const char* name);
    void recomputeMargins();

    double horizontalGapPoints() const;
    double verticalGapPoints() const;
    double interfaceScale() const;
    double cellWidth(double rowWidth) const;
    float rowHeight(int32_t row) const;
    // Rows [first, end): their heights, each with the gap after it when `withGaps`.
    double heightOfRows(int32_t first, int32_t end, bool withGaps) const;
    double allRowsHeight() const;
    double heightToRange();
    pf::Ref<GXControl> makeControl(int32_t index, GXControl* current) const;
    void _setControlRangeWithHeightToRange(int32_t start, int32_t length, double height);
    void installControls();
    void placeControlInRow(GXControl& control, int32_t index, const pf::Rect& row) const;
    pf::Rect rowFrameByIndex(int32_t rowStart);
    void emptyRange();

    pf::Ref<GXProviderGroup> _group;
    pf::Weak<GXControl> _requester;
    bool _requesterSet = false;
    GXIndexRange _range;
    std::vector<pf::Ref<GXControl>> _controls;
    float _lastGapHeight = 0;
    double _heightToRange = 0;
    mutable double _allRowsHeight = 0;
    mutable float _singleControlHeight = 0;
    bool _allRowsAreSameHeight = false;
    float _allColumnWidths = 0;
    int32_t _columnCount = 1;
    float _horizontalGap = 0;
    float _verticalGap = 0;
    float _leftMargin = 0;
    float _rightMargin = 0;
    float _bottomMargin = 0;
    float _bottomMarginFactor = 0;
    float _topMargin = 0;
    float _topMarginFactor = 0;
    bool _wrapsNavigation = false;
    bool _explicitlyAcceptsFocus = false;
};
