/*
 * Keeps one turn index into an ordered list of marquees and answers their questions from it.
 * Asking shouldControlWaitToScroll() can itself move the turn, for instance past a text that fits.
 * When a scroll ends, controlDidFinishingScrolling() picks the next index and switches auto
 * scrolling off and on for the whole list, which makes the marquees ask again. The stack holds its
 * marquees strongly, and they point back to it weakly.
 */
#include "ui/controls/GXMarqueeStack.h"

#include <algorithm>

GXMarqueeStack::~GXMarqueeStack() {
    for (auto& control : _controlStack) control->setScrollingDelegate(nullptr);
}

void GXMarqueeStack::addControlToStack(const pf::Ref<GXMarqueeTextControl>& control) {
    addControlToStackAtIndex(control, 0);
}

void GXMarqueeStack::addControlToStackAtIndex(const pf::Ref<GXMarqueeTextControl>& control,
                                              uint32_t index) {
    if (!control) return;
    // An index beyond the end is not an error: the marquee goes last.
    if (index <= _controlStack.size())
        _controlStack.insert(_controlStack.begin() + index, control);
    else
        _controlStack.push_back(control);
    control->setScrollingDelegate(pf::IWeak<GXMarqueeScrollingDelegate>(this));
}

void GXMarqueeStack::removeControlFromStack(GXMarqueeTextControl* control) {
    auto it = std::find_if(_controlStack.begin(), _controlStack.end(),
                           [control](const auto& c) { return c.get() == control; });
    if (it == _controlStack.end()) return;
    // Keeps the marquee alive past the erase, in case the stack held the last reference, so that
    // its delegate can still be cleared.
    pf::Ref<GXMarqueeTextControl> removed = *it;
    _controlStack.erase(it);
    removed->setScrollingDelegate(nullptr);
}

int64_t GXMarqueeStack::indexOfControl(const GXMarqueeTextControl& control) const {
    for (size_t i = 0; i < _controlStack.size(); ++i)
        if (_controlStack[i].get() == &control) return int64_t(i);
    return kNotFound;
}

bool GXMarqueeStack::needsScrolling(const GXMarqueeTextControl& control) {
    return control.pixelBounds().width > control.bounds().size.width;
}

uint32_t GXMarqueeStack::firstControlInNeedFrom(int64_t index) const {
    // The signed index lets a step below 0, or kNotFound itself, be turned away here.
    if (index < 0 || index >= int64_t(_controlStack.size())) return kNotFound;
    for (size_t i = size_t(index); i < _controlStack.size(); ++i)
        if (needsScrolling(*_controlStack[i])) return uint32_t(i);
    return kNotFound;
}

// The backward search: below 0 it starts over at the end of the stack, unless the turns end.
uint32_t GXMarqueeStack::lastControlInNeedBefore(int64_t index) const {
    // With four marquees and index 1 the order is 1, 0, then 3, 2. Index -1 skips this loop and
    // the second one covers the whole stack.
    for (int64_t i = std::min(index, int64_t(_controlStack.size()) - 1); i >= 0; --i)
        if (needsScrolling(*_controlStack[size_t(i)])) return uint32_t(i);
    if (_shouldAnimateOnce) return kNotFound;
    for (int64_t i = int64_t(_controlStack.size()) - 1; i > index && i >= 0; --i)
        if (needsScrolling(*_controlStack[size_t(i)])) return uint32_t(i);
    return kNotFound;
}

bool GXMarqueeStack::shouldControlWaitToScroll(GXMarqueeTextControl& control) {
    // True means wait. This test comes first, so a stopped stack leaves the first run and the turn
    // untouched.
    if (_shouldStopAllScrolling) return true;
    if (_isFirstRun) {
        _currentScrollingControlIndex = firstControlInNeedFrom(0);
        _isFirstRun = false;
    }
    const int64_t index = indexOfControl(control);
    if (needsScrolling(control)) {
        if (_currentScrollingControlIndex == kNotFound)
            _currentScrollingControlIndex = firstControlInNeedFrom(0);
    } else if (index == _currentScrollingControlIndex) {
        // A marquee whose text fits hands its turn on.
        int64_t next = int64_t(_currentScrollingControlIndex) + (_transitionDirection < 0 ? -1 : 1);
        if (next >= 0)
            _currentScrollingControlIndex = uint32_t(next);
        else
            _currentScrollingControlIndex = _shouldAnimateOnce ? turnsEnded()
                                                               : lastControlInNeedBefore(next);
        return true;
    }
    if (index == kNotFound || _currentScrollingControlIndex == kNotFound) return true;
    if (!_allowsSimultaneousScrollingControls) return index != _currentScrollingControlIndex;
    // The marquees from the turn onwards may run together: turn 2, a maximum of 2 and five
    // marquees let 2 and 3 scroll.
    int64_t start = _currentScrollingControlIndex;
    int64_t end = std::min<int64_t>(start + _maxSimultaneousScrollingControls,
                                    int64_t(_controlStack.size()));
    return !(index >= start && index < end);
}

void GXMarqueeStack::controlDidFinishingScrolling(GXMarqueeTextControl& control) {
    pf::Ref<GXMarqueeStack> keepAlive(this);
    const int64_t index = indexOfControl(control);
    if (index == kNotFound) return;
    int64_t next;
    if (_allowsSimultaneousScrollingControls) {
        next = index + int64_t(_transitionDirection) * _maxSimultaneousScrollingControls;
    } else if (_transitionDirection < 0) {
        next = lastControlInNeedBefore(index - 1);
    } else {
        next = firstControlInNeedFrom(index + _transitionDirection);
    }
    // When the last of three finishes going forward, nothing is found: the turn returns to 0, or
    // becomes 3 when animating once, which matches no marquee.
    if (next < 0 || next >= int64_t(_controlStack.size()) || next == kNotFound)
        _currentScrollingControlIndex = _shouldAnimateOnce ? turnsEnded() : 0;
    else
        _currentScrollingControlIndex = uint32_t(next);
    // Restart them all: each one returns to position 0 and waits its 1.5 s again, and only the
    // one whose turn it is will be let through.
    auto controls = _controlStack;
    // Two passes, so that all running scrolls are gone before the first marquee asks for its turn.
    for (auto& c : controls) c->setAutoScrolls(false);
    for (auto& c : controls) c->setAutoScrolls(true);
}
