/*
 * Lays its children out in a row or column, measures them, and acts as one container cell for all
 * of them. The two flow helpers serve both layoutSubcontrols() and sizeThatFits(), with a flag
 * that decides whether frames are set, so measuring and layout follow the same rules. The fill
 * helpers divide the area inside the margins into equal cells. The background is an ordinary
 * subview that laidOutChildren() filters out. Loading counts the children down on the main thread,
 * and a load number separates the current load from older or cancelled ones.
 */
#include "ui/controls/GXPanelControl.h"

#include "platform/services/KRXMainThread.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/window/GXScreen.h"
#include "ui/widgets/KRXNavigationBar.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

GXPanelControl::GXPanelControl() { setAcceptsFocus(true); }

GXPanelControl::~GXPanelControl() = default;

// Rounds up, so a small positive length never becomes 0. On a screen 1080 points high, 10 units
// give 15 points and 1 unit gives 2.
double GXPanelControl::pointsForDesignUnits(double units) {
    return std::ceil(units * GXScreen::drawingBounds().size.height / 720.0);
}

namespace {

// Setting the value already held does not cause a new layout.
template <class T> void setIfChanged(T& field, T value, GXControl& control) {
    if (field == value) return;
    field = value;
    control.setNeedsLayout();
}

}  // namespace

void GXPanelControl::setPanelMode(int32_t mode) { setIfChanged(_mode, mode, *this); }
void GXPanelControl::setNonAxisAlignment(float a) { setIfChanged(_nonAxisAlignment, a, *this); }
void GXPanelControl::setVerticalSpacing(float s) { setIfChanged(_verticalSpacing, s, *this); }
void GXPanelControl::setVerticalMargin(float m) { setIfChanged(_verticalMargin, m, *this); }
void GXPanelControl::setHorizontalSpacing(float s) { setIfChanged(_horizontalSpacing, s, *this); }
void GXPanelControl::setHorizontalMargin(float m) { setIfChanged(_horizontalMargin, m, *this); }

void GXPanelControl::setBackgroundControl(pf::Ref<GXControl> background) {
    if (background.get() == _background.get()) return;
    if (_background) _background->removeFromSuperview();
    _background = std::move(background);
    // Index 0 puts it behind the other children. It also makes it part of subviews(), so code that
    // counts children there must allow for it.
    if (_background) insertSubviewAtIndex(_background, 0);
}

// Keeps the order of the subviews, which is the order in which children are placed.
std::vector<pf::Ref<GXControl>> GXPanelControl::laidOutChildren() const {
    std::vector<pf::Ref<GXControl>> children;
    for (const auto& child : subviews())
        if (child.get() != _background.get()) children.push_back(child);
    return children;
}

void GXPanelControl::layoutSubcontrols() {
    pf::Size size = bounds().size;
    // The background ignores the margins and is sized in whatever mode the panel has.
    if (_background) _background->setFrame({0, 0, size.width, size.height});
    auto children = laidOutChildren();
    switch (_mode) {
    case GXPanelModeHorizontalFlow: _performFlowRightToLeftInBoundsSetFrame(children, size, true); break;
    case GXPanelModeVerticalFlow: _performFlowTopToBottomInBoundsSetFrame(children, size, true); break;
    case GXPanelModeHorizontalFill: _performFillRightToLeft(children); break;
    case GXPanelModeVerticalFill: _performFillTopToBottom(children); break;
    // With any other mode value the children keep the frames they have.
    default: break;
    }
}

// Runs left to right whatever the name says: the first child is at the left margin.
pf::Size GXPanelControl::_performFlowRightToLeftInBoundsSetFrame(
    const std::vector<pf::Ref<GXControl>>& children, pf::Size size, bool setFrame) const {
    const double hm = pointsForDesignUnits(_horizontalMargin);
    const double vm = pointsForDesignUnits(_verticalMargin);
    const double hs = pointsForDesignUnits(_horizontalSpacing);
    // With margin 10, spacing 5 and widths 30 and 40 on a 720-point screen, the children start at
    // 10 and 45 and the total is 95.
    double x = hm, total = 2 * hm, tallest = 0;
    for (const auto& child : children) {
        pf::Size S = child->sizeThatFits(size);
        tallest = std::max(tallest, S.height);
        if (setFrame) {
            // A child that reports no height is stretched to the panel's, but adds nothing to the
            // measured height.
            double height = S.height > 0 ? S.height : size.height;
            // Alignment shares out the free height: 0 puts the child at the bottom, 0.5 in the
            // middle, 1 at the top.
            double y = std::floor((size.height - height) * _nonAxisAlignment);
            child->setFrame({x, y, S.width, height});
            x = std::floor(x + S.width + hs);
        }
        total += S.width + hs;
    }
    // The loop adds a spacing after each child, so the last one is taken back. An empty panel
    // measures just its margins.
    if (!children.empty()) total -= hs;
    return {total, tallest + 2 * vm};
}

pf::Size GXPanelControl::_performFlowTopToBottomInBoundsSetFrame(
    const std::vector<pf::Ref<GXControl>>& children, pf::Size size, bool setFrame) const {
    const double hm = pointsForDesignUnits(_horizontalMargin);
    const double vm = pointsForDesignUnits(_verticalMargin);
    const double vs = pointsForDesignUnits(_verticalSpacing);
    // The y axis points up, so the first child hangs from the top and the edge moves down. In a
    // height of 200 with margin 10, spacing 5 and heights 30 and 40, the children get y = 160 and
    // 115.
    double top = size.height - vm, total = 2 * vm, widest = 0;
    for (const auto& child : children) {
        // Children are offered the full width, without the margins taken off, and a height of 0.
        pf::Size S = child->sizeThatFits({size.width, 0});
        widest = std::max(widest, S.width);
        if (setFrame) {
            // A child that reports no width is stretched to the panel's; otherwise alignment 0 is
            // left and 1 is right.
            double width = S.width > 0 ? S.width : size.width;
            double x = std::floor(_nonAxisAlignment * (size.width - width));
            double y = std::floor(top - S.height);
            pf::Rect frame(x, y, width, S.height);
            // The comparison needs the old frame, so it must come before setFrame(). Children
            // whose frame stays the same are not laid out again from here.
            if (frame != child->frame()) child->setNeedsLayout();
            child->setFrame(frame);
            top = y - vs;
        }
        total += S.height + vs;
    }
    if (!children.empty()) total -= vs;
    return {widest + 2 * hm, total};
}

pf::Rect GXPanelControl::_marginedFrameForFrameScreenRes(const pf::Rect& frame,
                                                         pf::Size screen) const {
    // The same rounding as pointsForDesignUnits(), but for the screen size passed in.
    const double hm = std::ceil(_horizontalMargin * screen.height / 720.0);
    const double vm = std::ceil(_verticalMargin * screen.height / 720.0);
    pf::Rect margined(frame.origin.x + hm, frame.origin.y + vm, frame.size.width - 2 * hm,
                      frame.size.height - 2 * vm);
    // Width and height are rounded down so the result never reaches past the margins: a width of
    // 500.5 with margins of 10 becomes 480.
    margined.origin.x = std::floor(margined.origin.x);
    margined.size.width = std::floor(margined.size.width);
    margined.size.height = std::floor(margined.size.height);
    return margined;
}

void GXPanelControl::_performFillRightToLeft(const std::vector<pf::Ref<GXControl>>& children) {
    const size_t n = children.size();
    // Also keeps the division by n below from dividing by zero.
    if (n < 1) return;
    pf::Rect M = _marginedFrameForFrameScreenRes({{0, 0}, bounds().size},
                                                 GXScreen::drawingBounds().size);
    const double hs = pointsForDesignUnits(_horizontalSpacing);
    // Cells are whole points and the remainder stays free at the right. A width of 101 with 3
    // children and spacing 5 gives cells of 30 at 0, 35 and 70, with 1 point left over.
    const double cell = std::floor((M.size.width - hs * double(n - 1)) / double(n));
    double x = M.origin.x;
    for (const auto& child : children) {
        child->setFrame({x, M.origin.y, cell, M.size.height});
        x += cell + hs;
    }
}

void GXPanelControl::_performFillTopToBottom(const std::vector<pf::Ref<GXControl>>& children) {
    const size_t n = children.size();
    if (n < 1) return;
    pf::Rect M = _marginedFrameForFrameScreenRes({{0, 0}, bounds().size},
                                                 GXScreen::drawingBounds().size);
    const double vs = pointsForDesignUnits(_verticalSpacing);
    const double cell = std::floor((M.size.height - vs * double(n - 1)) / double(n));
    // Starts at the upper edge and works down, so the first child is on top and the remainder is
    // left at the bottom. A height of 101 with 3 children and spacing 5 gives y = 71, 36 and 1.
    double t = M.origin.y + M.size.height;
    for (const auto& child : children) {
        t -= cell;
        child->setFrame({M.origin.x, t, M.size.width, cell});
        t -= vs;
    }
}

pf::Size GXPanelControl::sizeThatFits(pf::Size proposed) const {
    pf::Size size;
    // Flow modes are measured without touching any frame; the other modes have no size of their
    // own and use the base class's answer.
    if (_mode == GXPanelModeHorizontalFlow)
        size = _performFlowRightToLeftInBoundsSetFrame(laidOutChildren(), proposed, false);
    else if (_mode == GXPanelModeVerticalFlow)
        size = _performFlowTopToBottomInBoundsSetFrame(laidOutChildren(), proposed, false);
    else
        return GXControl::sizeThatFits(proposed);
    // Rounded up so that fractional child sizes are not cut off.
    size = {std::ceil(size.width), std::ceil(size.height)};
    // With a background the panel takes at least the size it is offered, so the background can
    // cover that area.
    if (_background) {
        size.width = std::max(size.width, proposed.width);
        size.height = std::max(size.height, proposed.height);
    }
    return size;
}

void GXPanelControl::setHorizontalSpacingForPreferredWidthMinimumSpacing(float preferredWidth,
                                                                         float minimumSpacing) {
    const auto& children = subviews();
    // Fewer than two children have no gap between them, and n would be 0 in the division below.
    if (children.size() < 2) return;
    const double n = double(children.size() - 1);
    const double screenWidth = GXScreen::drawingBounds().size.width;
    if (screenWidth <= 0) return;
    double sum = 0;
    for (const auto& child : children)
        sum += std::ceil(child->sizeThatFits({0, 0}).width * 1280.0 / screenWidth);
    // Three children of 100 units in a preferred width of 500 with minimum 20 get (500 - 300) / 2
    // = 100. In a width of 320 they would need 340, so the minimum is used.
    float spacing = sum + minimumSpacing * n < preferredWidth ? float((preferredWidth - sum) / n)
                                                              : minimumSpacing;
    setHorizontalSpacing(spacing);
}

pf::Point GXPanelControl::positionForControlAtIndexPreSizePostSize(size_t index, double* preSize,
                                                                   double* postSize) const {
    // In other modes the result is the zero point and the two outputs are not written.
    if (_mode != GXPanelModeHorizontalFlow) return {};
    const pf::Size size = bounds().size;
    // Starts with the margin and the gaps before the child; the loop adds the widths before it.
    // With margin 10, spacing 5, widths 30 and 40, index 1 and an anchor of 0.5, x is 15 + 30 + 20
    // = 65, and both outputs are 20.
    double x = pointsForDesignUnits(_horizontalMargin) +
               double(index) * pointsForDesignUnits(_horizontalSpacing);
    size_t i = index;
    const auto& children = subviews();
    for (size_t at = 0; at < children.size(); ++at) {
        const auto& child = children[at];
        if (child.get() == _background.get()) {
            // The index does not count the background but the loop does, so the target moves on by
            // one. With the background first, index 1 is subview 2.
            ++i;
            continue;
        }
        pf::Size S = child->sizeThatFits(size);
        if (at < i) {
            x += S.width;
            continue;
        }
        if (at > i) break;
        pf::Point anchor = child->anchorPoint();
        double pre = anchor.x * S.width;
        x += pre;
        if (preSize) *preSize = pre;
        if (postSize) *postSize = S.width - pre;
        return {x, (size.height - S.height) * 0.5 + S.height * anchor.y};
    }
    // An index past the last child ends here, with the outputs not written.
    return {x, 0};
}

bool GXPanelControl::focusDirectlyOnControl(GXControl* control) {
    if (!control) return false;
    setFocusedControl(control);
    // The navigation bar's row: focusing an item there selects it.
    if (auto* bar = dynamic_cast<KRXNavigationBar*>(parent())) {
        const auto& children = subviews();
        auto at = std::find_if(children.begin(), children.end(),
                               [control](const auto& child) { return child.get() == control; });
        if (at != children.end()) bar->setSelectedIndex(int32_t(at - children.begin()));
    }
    // Reads the focus back, so the result tells whether the control really received it.
    return focusedControl() == control;
}

std::string GXPanelControl::accessibilityLabel() const {
    std::vector<const GXControl*> parts;
    const auto& children = subviews();
    // A panel that holds a header is named by it.
    for (const auto& child : children)
        if (dynamic_cast<GXHeaderControl*>(child.get())) parts.push_back(child.get());
    // The exact type is compared because a cast would accept any subclass; this case is for a
    // plain wrapper, which is named by its last child if that is a text.
    if (children.size() == 1 && typeid(*children[0]) == typeid(GXControl)) {
        const auto& inner = children[0]->subviews();
        if (!inner.empty() && dynamic_cast<GXTextControl*>(inner.back().get()))
            parts.push_back(inner.back().get());
    }
    // A text and an image are joined with the text first, whichever order they are in. Two
    // children of the same kind add nothing here.
    if (children.size() == 2) {
        GXControl* text = nullptr;
        GXControl* image = nullptr;
        for (const auto& child : children) {
            if (dynamic_cast<GXTextControl*>(child.get())) text = child.get();
            else if (dynamic_cast<GXImageControl*>(child.get())) image = child.get();
        }
        if (text && image) {
            parts.push_back(text);
            parts.push_back(image);
        }
    }
    return GXAXJoinLabelsInArray(parts);
}

// --- Loading on demand -----------------------------------------------------------------------

namespace {

// Null for a child that does not load on demand.
GXContainerViewCell* asCell(GXControl& control) {
    return dynamic_cast<GXContainerViewCell*>(&control);
}

}  // namespace

// Children report on whatever thread their load ends; the count is kept on the main thread
// only, so no thread ever waits for a child that may never answer.
void GXPanelControl::loadWithCompletionBlock(CompletionBlock completion) {
    // A call without a completion keeps the one from an earlier load, which then hears of this
    // load too.
    if (completion) _loadCompletionBlock = std::move(completion);
    // A new number makes late reports from the previous load count for nothing.
    const uint64_t load = ++_load;
    // A copy, because a child's load may change the panel's subviews during the loop.
    auto children = subviews();
    // Set to the full count before any child starts, since a child may report before its call
    // returns. Counting up as they start could reach zero too early.
    _pendingChildren = children.size();
    if (children.empty()) {
        pf::Ref<GXPanelControl> protectedThis(this);
        if (_loadCompletionBlock) _loadCompletionBlock(this);
        return;
    }
    // Children may keep their block longer than the panel lives, so it must not own the panel.
    pf::Weak<GXPanelControl> weakThis(this);
    size_t immediate = 0;
    for (auto& child : children) {
        GXContainerViewCell* cell = asCell(*child);
        if (!cell) {
            ++immediate;
            continue;
        }
        cell->loadWithCompletionBlock([weakThis, load](GXControl*) {
            auto finish = [weakThis, load] {
                if (auto panel = weakThis.strongRef()) panel->childFinishedLoading(load);
            };
            if (KRXIsMainThread()) finish();
            else KRXPerformBlockOnMainThread(finish);
        });
    }
    // Children that do not load count as finished. If there are no others, the completion runs
    // before this method returns.
    for (size_t i = 0; i < immediate; ++i) childFinishedLoading(load);
}

void GXPanelControl::childFinishedLoading(uint64_t load) {
    // Ignores reports from an older load and reports that come after the count has reached zero.
    if (load != _load || _pendingChildren == 0) return;
    if (--_pendingChildren > 0) return;
    pf::Ref<GXPanelControl> protectedThis(this);
    if (_loadCompletionBlock) {
        // A copy is called, so the completion may replace or clear the stored one while it runs.
        // The stored one stays for a later load without its own.
        CompletionBlock completion = _loadCompletionBlock;
        completion(this);
    }
}

void GXPanelControl::cancelContainerViewLoad() {
    // All three are reset before the children are told, so a child that reports while cancelling
    // finds an outdated load number and no completion.
    _loadCompletionBlock = nullptr;
    ++_load;
    _pendingChildren = 0;
    auto children = subviews();
    for (auto& child : children)
        if (auto* cell = asCell(*child)) cell->cancelContainerViewLoad();
}

void GXPanelControl::setReadyToDisplay() {
    // Copied so that a child may add or remove subviews of the panel in response.
    auto children = subviews();
    for (auto& child : children)
        if (auto* cell = asCell(*child)) cell->setReadyToDisplay();
}

// Reaches direct children; a nested panel is itself a cell and passes the call on to its own.
void GXPanelControl::setIgnoreLoadAndDisplayOnDemand() {
    auto children = subviews();
    for (auto& child : children)
        if (auto* cell = asCell(*child)) cell->setIgnoreLoadAndDisplayOnDemand();
}

void GXPanelControl::setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) {
    auto children = subviews();
    for (auto& child : children)
        if (auto* cell = asCell(*child)) cell->setIgnoreLoadAndDisplayOnDemandDisableAnimations(disable);
}
