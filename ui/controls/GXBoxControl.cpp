/*
 * Stacks a divider over a content control and passes the container cell protocol on to that
 * content. Calls about loading and display reach the content if it is itself a cell and otherwise
 * do nothing. The box keeps the caller's completion block and hands the content a wrapper, so
 * clearing the stored block is enough to silence a load that is still running. Layout measures y
 * upwards, with the divider at the top edge.
 */
#include "ui/controls/GXBoxControl.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXDecorativeControls.h"

#include <algorithm>
#include <cmath>

GXBoxControl::GXBoxControl() = default;

GXBoxControl::~GXBoxControl() = default;

// Casts across to the cell interface, so the result is null both without content and when the
// content is an ordinary control; callers have to test it.
GXContainerViewCell* GXBoxControl::contentCell() const { return dynamic_cast<GXContainerViewCell*>(_content.get()); }

void GXBoxControl::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    if (_content) _content->removeFromSuperview();
    _content = std::move(content);
    if (!_content) return;
    // The content carries the box's identifier from the start; setIdentifier keeps the two equal
    // afterwards.
    _content->setIdentifier(identifier());
    addSubview(_content);
}

void GXBoxControl::setDivider(pf::Ref<GXHorizontalDividerControl> divider) {
    if (_divider) _divider->removeFromSuperview();
    _divider = std::move(divider);
    // Index 0 puts the divider behind the content, whichever of them was set first.
    if (_divider) insertSubviewAtIndex(_divider, 0);
    setNeedsLayout();
}

void GXBoxControl::setDividerMargin(float margin) {
    // The margin is a fraction of the box's width, taken off each side: 0.1 in a box 800 wide
    // leaves a divider of 640.
    margin = std::clamp(margin, 0.0f, 1.0f);
    if (margin == _dividerMargin) return;
    _dividerMargin = margin;
    setNeedsLayout();
}

void GXBoxControl::setIdentifier(std::string identifier) {
    GXControl::setIdentifier(identifier);
    if (_content) _content->setIdentifier(std::move(identifier));
}

std::string GXBoxControl::accessibilityLabel() const {
    std::string label = GXControl::accessibilityLabel();
    // The divider's label speaks for the box only when the box has none of its own.
    if (label.empty() && _divider) return _divider->accessibilityLabel();
    return label;
}

std::string GXBoxControl::description() const {
    return GXControl::description() + " " + (_divider ? _divider->accessibilityLabel() : std::string());
}

void GXBoxControl::controlWasDeactivated() {
    if (GXContainerViewCell* cell = contentCell()) cell->cancelContainerViewLoad();
    GXControl::controlWasDeactivated();
}

void GXBoxControl::windowMaxBoundsChanged() {
    GXControl::windowMaxBoundsChanged();
    // Forgetting the block means that a load finishing after the change is not reported to the
    // caller.
    _loadCompletionBlock = nullptr;
}

void GXBoxControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    const double m = std::ceil(W * _dividerMargin);
    double dividerHeight = 0;
    if (_divider) {
        double suggested = KRXNormToHeight(_dividerSuggestedHeight);
        double recommended = _divider->recommendedHeight();
        // The suggestion can only enlarge the divider; 0, the default, leaves the recommended
        // height.
        dividerHeight = suggested > 0 && suggested > recommended ? suggested : recommended;
        _divider->setFrame({m, H - dividerHeight, W - 2 * m, dividerHeight});
    }
    if (!_content) return;
    pf::Size size = KRXNormToSize(_contentSize);
    // A content size of zero both ways means the whole box; with one side set, both values are
    // used as they are.
    if (size.width == 0 && size.height == 0) size = {W, H};
    const double gap = KRXNormToHeight(_space);
    // The content reaches the gap's depth below the box's bottom edge, as cells of a container
    // overlap their neighbours by it.
    _content->setFrame({std::floor((W - size.width) / 2), -gap, size.width, size.height - dividerHeight});
}

// Without a block or a cell as content the call is dropped and the block is not run. A second call
// replaces the block of the first.
void GXBoxControl::loadWithCompletionBlock(CompletionBlock completion) {
    GXContainerViewCell* cell = contentCell();
    if (!completion || !cell) return;
    _loadCompletionBlock = std::move(completion);
    // A weak reference, so that a slow load does not keep the box alive; the strong one taken
    // inside holds it while the block runs.
    pf::Weak<GXBoxControl> weakThis(this);
    cell->loadWithCompletionBlock([weakThis](GXControl*) {
        auto strong = weakThis.strongRef();
        if (!strong || !strong->_loadCompletionBlock) return;
        // The block is taken out and the member cleared before the call, so the block runs once
        // and may itself start another load on this box.
        CompletionBlock block = std::move(strong->_loadCompletionBlock);
        strong->_loadCompletionBlock = nullptr;
        block(strong.get());
    });
}

void GXBoxControl::cancelContainerViewLoad() {
    // Cleared before the content is told, so a completion fired during the cancelling finds no
    // block to run.
    _loadCompletionBlock = nullptr;
    if (GXContainerViewCell* cell = contentCell()) cell->cancelContainerViewLoad();
}

void GXBoxControl::setReadyToDisplay() {
    if (GXContainerViewCell* cell = contentCell()) cell->setReadyToDisplay();
}

void GXBoxControl::setIgnoreLoadAndDisplayOnDemand() {
    if (GXContainerViewCell* cell = contentCell()) cell->setIgnoreLoadAndDisplayOnDemand();
}

void GXBoxControl::setIgnoreLoadAndDisplayOnDemandDisableAnimations(bool disable) {
    if (GXContainerViewCell* cell = contentCell()) cell->setIgnoreLoadAndDisplayOnDemandDisableAnimations(disable);
}
