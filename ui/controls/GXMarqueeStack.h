#pragma once

#include "platform/base/Object.h"
#include "ui/controls/GXMarqueeTextControl.h"

#include <cstdint>
#include <vector>

// Lets the marquee texts of one view scroll in turn: each marquee asks the stack before it
// scrolls, and the stack hands the turn on when a scroll has run to its end.
class GXMarqueeStack : public pf::Object, public GXMarqueeScrollingDelegate {
public:
    // The platform's not-found index: no marquee's turn.
    static constexpr uint32_t kNotFound = 0x7fffffff;

    GXMarqueeStack() = default;

    // To the front: owners add their marquees last first.
    void addControlToStack(const pf::Ref<GXMarqueeTextControl>& control);
    void addControlToStackAtIndex(const pf::Ref<GXMarqueeTextControl>& control, uint32_t index);
    void removeControlFromStack(GXMarqueeTextControl* control);
    std::vector<pf::Ref<GXMarqueeTextControl>> stack() const { return _controlStack; }

    bool shouldStopAllScrolling() const { return _shouldStopAllScrolling; }
    void setShouldStopAllScrolling(bool stop) { _shouldStopAllScrolling = stop; }
    bool shouldAnimateOnce() const { return _shouldAnimateOnce; }
    void setShouldAnimateOnce(bool once) { _shouldAnimateOnce = once; }
    bool allowsSimultaneousScrollingControls() const { return _allowsSimultaneousScrollingControls; }
    void setAllowsSimultaneousScrollingControls(bool allows) { _allowsSimultaneousScrollingControls = allows; }
    uint32_t maxSimultaneousScrollingControls() const { return _maxSimultaneousScrollingControls; }
    void setMaxSimultaneousScrollingControls(uint32_t count) { _maxSimultaneousScrollingControls = count; }
    int32_t transitionDirection() const { return _transitionDirection; }
    void setTransitionDirection(int32_t direction) { _transitionDirection = direction; }
    uint32_t currentScrollingControlIndex() const { return _currentScrollingControlIndex; }

    bool shouldControlWaitToScroll(GXMarqueeTextControl& control) override;
    void controlDidFinishingScrolling(GXMarqueeTextControl& control) override;

protected:
    ~GXMarqueeStack() override;

private:
    int64_t indexOfControl(const GXMarqueeTextControl& control) const;
    static bool needsScrolling(const GXMarqueeTextControl& control);
    uint32_t firstControlInNeedFrom(int64_t index) const;
    uint32_t lastControlInNeedBefore(int64_t index) const;
    // An index past the end: no marquee's turn, and none is looked for again.
    uint32_t turnsEnded() const { return uint32_t(_controlStack.size()); }

    std::vector<pf::Ref<GXMarqueeTextControl>> _controlStack;
    uint32_t _currentScrollingControlIndex = 0;
    bool _isFirstRun = true;
    bool _shouldStopAllScrolling = false;
    bool _shouldAnimateOnce = false;
    bool _allowsSimultaneousScrollingControls = false;
    uint32_t _maxSimultaneousScrollingControls = 1;
    int32_t _transitionDirection = 1;
};
