/*
 * Measures and places three background pictures and an optional content control. The pictures are
 * created once and stay for the view's lifetime, while subclasses fill them and swap the content
 * through setContentView. Minimum width and padding are stored normalised and converted only when
 * measuring.
 */
#include "ui/controls/KRXThreePartHorizontalStretchView.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>

KRXThreePartHorizontalStretchView::KRXThreePartHorizontalStretchView()
    : _leftImageView(GXImageControl::imageControl()),
      _centerImageView(GXImageControl::imageControl()),
      _rightImageView(GXImageControl::imageControl()) {
    // The pictures are added before any content can be, which keeps the content in front of them.
    addSubview(_leftImageView);
    addSubview(_centerImageView);
    addSubview(_rightImageView);
}

KRXThreePartHorizontalStretchView::~KRXThreePartHorizontalStretchView() = default;

// Requests no layout itself; the title setters of the button and the pill do so after calling it.
void KRXThreePartHorizontalStretchView::setContentView(pf::Ref<GXControl> content) {
    if (_contentView) _contentView->removeFromSuperview();
    _contentView = std::move(content);
    if (_contentView) addSubview(_contentView);
}

pf::Size KRXThreePartHorizontalStretchView::sizeThatFits(pf::Size proposed) const {
    const double minimum = KRXNormToWidth(_minimumWidth);
    const double caps = _leftImageView->sizeThatFits(proposed).width + _centerImageView->sizeThatFits(proposed).width +
                        _rightImageView->sizeThatFits(proposed).width;
    // With a minimum of 100, pictures totalling 60, padding of 10 and content 120 wide, the
    // background is 100 and the result is max(100, 20 + 120) = 140. The height comes from the left
    // cap alone.
    const double background = minimum > 0 && minimum >= caps ? minimum : caps;
    const double content = _contentView ? _contentView->sizeThatFits(proposed).width : 0;
    return {std::max(background, 2 * KRXNormToWidth(_padding) + content),
            _leftImageView->sizeThatFits(proposed).height};
}

void KRXThreePartHorizontalStretchView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    // With no area yet, the centre's width would come out negative once the caps are subtracted.
    if (size.width == 0 || size.height == 0) return;
    const double left = _leftImageView->sizeThatFits(size).width;
    const double right = _rightImageView->sizeThatFits(size).width;
    _leftImageView->setFrame({0, 0, left, size.height});
    _rightImageView->setFrame({size.width - right, 0, right, size.height});
    // The centre takes what the caps leave: at 200 wide with caps of 12, it starts at 12 and is
    // 176 wide.
    _centerImageView->setFrame({left, 0, size.width - left - right, size.height});
    if (!_contentView) return;
    const pf::Size content = _contentView->sizeThatFits(size);
    // The bounds must be set before the centre, because the pixel alignment reads them back.
    _contentView->setBounds({0, 0, content.width, content.height});
    _contentView->setCenter(GXPixelAlignedPosition({size.width / 2, size.height / 2}, _contentView->bounds(),
                                                   _contentView->anchorPoint()));
}

std::string KRXThreePartHorizontalStretchView::accessibilityLabel() const {
    std::string own = GXControl::accessibilityLabel();
    if (!own.empty() || !_contentView) return own;
    return _contentView->accessibilityLabel();
}
