#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"

#include <cstdint>
#include <string>
#include <vector>

class GXEvent;
class KRXBindingAdaptor;
class KRXCarouselViewDataSource;
class KRXCarouselViewDelegate;
class KRXCarouselViewUIDelegate;
class KRXCarouselViewUIOpContext;
namespace pf {
class Notification;
class Timer;
}

// A presented window of a carousel: the virtual index of its first item (signed, so that a
// cycling row can start before item 0) and how many items it holds.
struct KRXCarouselViewPresentedRange {
    int32_t location = 0;
    uint32_t length = 0;
    friend bool operator==(const KRXCarouselViewPresentedRange&, const KRXCarouselViewPresentedRange&) = default;
};

// A row of item controls with one selected. Left and Right move the selection (wrapping when
// it cycles), it advances by itself while on screen and unfocused, and in editing mode the user
// moves or removes the selected item. The carousel only decides which items are presented and
// which is selected; its UI delegate places them, per change, through an operation context.
// Items are addressed by virtual indexes (presented location + index), mapped onto the data.
class KRXCarouselView : public GXControl {
public:
    static constexpr const char* kSelectedIndexBinding = "SelectedIndexBinding";
    static constexpr const char* kItemAnimationKey = "CarouselItemAnimation";
    static constexpr double kTrickleInterval = 3.0;

    KRXCarouselView();

    static std::string SelectedIndexBinding() { return kSelectedIndexBinding; }

    KRXCarouselViewDataSource* dataSource() const;
    void setDataSource(pf::IWeak<KRXCarouselViewDataSource> dataSource);
    KRXCarouselViewDelegate* delegate() const;
    void setDelegate(pf::IWeak<KRXCarouselViewDelegate> delegate);
    KRXCarouselViewUIDelegate* uiDelegate() const;
    void setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate> uiDelegate);

    bool swipeControlsCursor() const { return _swipeControlsCursor; }
    void setSwipeControlsCursor(bool b) { _swipeControlsCursor = b; }
    bool subfocusChangeTriggersRelayout() const { return _subfocusChangeTriggersRelayout; }
    void setSubfocusChangeTriggersRelayout(bool b) { _subfocusChangeTriggersRelayout = b; }
    bool cyclesItems() const { return _cyclesItems; }
    void setCyclesItems(bool cycles);
    bool autoAnimates() const { return _autoAnimates; }
    void setAutoAnimates(bool autoAnimates);
    float preferredHeight() const { return _preferredHeight; }
    void setPreferredHeight(float h) { _preferredHeight = h; }
    float preferredWidth() const { return _preferredWidth; }
    void setPreferredWidth(float w) { _preferredWidth = w; }
    bool isEditing() const { return _editing; }
    void setEditing(bool editing) { _editing = editing; }

    int32_t selectedIndex() const;
    void setSelectedIndex(int32_t index);
    void setSelectedIndexSimulatingEvent(int32_t index);
    GXControl* selectedItem() const;
    bool focusDirectlyOnControl(GXControl* control) override;
    void bindSelectedIndexBindingToObjectWithKeyPathOptions(pf::Object& object, const std::string& keyPath,
                                                            const pf::Value& options);
    // Whether a name is bound, and unbinding it, for those who bound the selection.
    KRXBindingAdaptor& bindingAdaptor();

    void reload();
    void removeItemAtIndex(int32_t index);
    bool beginEditing();
    void endEditing();

    // GXControl.
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void windowMaxBoundsChanged() override;
    pf::Size sizeThatFits(pf::Size size) const override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    bool accessibilityOutputsRangeForChildren() const override { return false; }
    std::optional<std::string> accessibilityRangeString() const override;

    // State a UI delegate and the tests read.
    bool _isAutoAnimating() const { return __isAutoAnimating; }
    bool _goingForward() const { return __goingForward; }
    KRXCarouselViewPresentedRange _presentedItemsRange() const { return __presentedItemsRange; }
    KRXCarouselViewRange _focusableRange() const { return __focusableRange; }
    int32_t _currentIndex() const { return __currentIndex; }
    const std::vector<pf::Ref<GXControl>>& _presentedItems() const { return __presentedItems; }
    pf::Timer* _delayedAnimationTimer() const { return __delayedAnimationTimer.get(); }
    KRXCarouselViewUIOpContext* _uiOpContext() const { return __uiOpContext.get(); }
    void _setUIOpContext(pf::Ref<KRXCarouselViewUIOpContext> context);

protected:
    ~KRXCarouselView() override;

private:
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    uint32_t itemCount() const;
    int32_t _mapPresentedItemsIndex(int64_t virtualIndex) const;
    pf::Ref<KRXCarouselViewUIOpContext> _makeUIOpContextWithType(int32_t type) const;
    void _scheduleRefreshWithType(int32_t type);
    bool _processUIOpForItems(const std::vector<pf::Ref<GXControl>>& items, uint32_t start,
                              KRXCarouselViewUIOpContext& context);
    pf::Ref<GXControl> _controlAtIndex(uint32_t index);
    pf::Rect _preferredItemBounds() const;
    void _bringCurrentIndexWithinFocusableRange();
    bool _canGoForward() const;
    bool _canGoBackward() const;
    // +1 for a move forward, -1 backward, 0 for any other action.
    int32_t _stepForAction(int32_t action) const;
    bool _handleEvent(GXEvent& event);
    bool _handleRearrangeEvent(GXEvent& event);
    GXControl* _subfocusTargetOfItemForEvent(GXControl& item, GXEvent& event);
    void _focusControl(GXControl* control);
    bool _setSelectedIndex(int32_t index);
    void _updateBoundSelectedIndex();
    void _pushSelectedIndexToBinding();
    void _startAnimation();
    void _stopAnimation();
    void _trickleAnimation();
    void _setDelayedAnimationTimer(pf::Ref<pf::Timer> timer);
    void _setTrickleTimer();
    void _focusChanged(pf::Notification* notification);
    bool _canEditSelectedItem();
    void _beginEditing();
    void _endEditingWithItemRemoved(bool removed);
    void _moveControlAtIndexToIndex(int32_t from, int32_t to);
    bool isOutsideFocusableRange(int32_t index) const;
    bool isEventOpPending() const;

    bool _delegateFlagsHasDidFocusItemAtIndexPath = false;
    bool _swipeControlsCursor = true;
    bool _subfocusChangeTriggersRelayout = false;
    bool _cyclesItems = true;
    bool _autoAnimates = true;
    bool _editing = false;
    bool __isAutoAnimating = false;
    bool __goingForward = true;
    float _preferredHeight = 0;
    float _preferredWidth = 0;
    pf::IWeak<KRXCarouselViewDataSource> _dataSource;
    pf::IWeak<KRXCarouselViewDelegate> _delegate;
    pf::IWeak<KRXCarouselViewUIDelegate> _uiDelegate;
    int32_t __currentIndex = 0;
    std::vector<pf::Ref<GXControl>> __presentedItems;
    // Whether a layout has made the presented items (before it there is nothing to move).
    bool _hasPresentedItems = false;
    pf::Ref<pf::Timer> __delayedAnimationTimer;
    pf::Ref<KRXCarouselViewUIOpContext> __uiOpContext;
    KRXCarouselViewPresentedRange __presentedItemsRange;
    KRXCarouselViewRange __focusableRange;
    pf::Ref<KRXBindingAdaptor> _bindingAdaptor;
    bool _observingFocus = false;
};
