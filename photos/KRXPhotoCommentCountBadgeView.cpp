/*
 * Builds a comment badge from an icon and, in the count bubble style, a number. setCountUnread and
 * setCommentStyle choose the icon, create controls when first needed and ask for a layout;
 * layoutSubcontrols then attaches the controls and lines them up from the right edge. sizeThatFits
 * adds up the same widths and gap, so the two must change together.
 */
#include "photos/KRXPhotoCommentCountBadgeView.h"

#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <cmath>

namespace {

double textToImageGap() { return GXScaleWidthToScreen(4); }

}  // namespace

KRXPhotoCommentCountBadgeView::KRXPhotoCommentCountBadgeView(int32_t style) : _style(style) {}

pf::Ref<KRXPhotoCommentCountBadgeView> KRXPhotoCommentCountBadgeView::badgeViewWithStyle(int32_t style) {
    return pf::make<KRXPhotoCommentCountBadgeView>(style);
}

KRXPhotoCommentCountBadgeView::~KRXPhotoCommentCountBadgeView() = default;

void KRXPhotoCommentCountBadgeView::setCountUnread(uint32_t count, bool unread) {
    // The former count, icon and number all stay, so a 0 can't be used to clear the badge.
    if (count == 0) return;
    _commentCount = int32_t(count);
    // The flag picks the icon only; _commentStyle, which the accessibility label goes by, stays as
    // it was.
    updateImageForUnread(unread);
    if (_style == kStyleCountBubble) {
        if (!_textControl) _textControl = GXTextControl::textControl();
        _textControl->setTextWithAttributes(pf::format("%lu", (unsigned long)count),
                                            GXThemeInfo::sharedTheme()->photoMetadataHeaderAttributes());
    } else {
        removeTextControl();
    }
    setNeedsLayout();
}

void KRXPhotoCommentCountBadgeView::setCommentStyle(int32_t style) {
    _commentStyle = style;
    // _commentStyle has to be stored first, since the slideshow icon depends on it. The number
    // goes too, until setCountUnread makes it again in the bubble style.
    updateImageForUnread(style == kCommentStyleUnread);
    removeTextControl();
    setNeedsLayout();
}

void KRXPhotoCommentCountBadgeView::removeTextControl() {
    if (!_textControl) return;
    _textControl->removeFromSuperview();
    _textControl = nullptr;
}

void KRXPhotoCommentCountBadgeView::updateImageForUnread(bool unread) {
    const char* name;
    switch (_style) {
    case kStyleCountBubble: name = "CountBubble"; break;
    case kStyleSingle: name = unread ? "Single" : "SingleEmpty"; break;
    case kStyleSlideshow:
        name = unread ? "SlideshowSingle"
                      : _commentStyle == kCommentStyleNone ? "SlideshowSingleStrokeEmpty" : "SlideshowSingleEmpty";
        break;
    // An unknown style never gets an image control.
    default: return;
    }
    auto proxy = KRXResourceImageProxy::imageProxyWithImageNameImageType(name, "png");
    proxy->setShouldCacheImage(true);
    if (!_imageControl) _imageControl = GXImageControl::imageControl();
    _imageControl->setImageProxy(proxy);
}

pf::Size KRXPhotoCommentCountBadgeView::sizeThatFits(pf::Size proposed) const {
    pf::Size size = _imageControl ? _imageControl->sizeThatFits(proposed) : pf::Size();
    // An icon 40 wide, a number 18 wide and a gap of 4 give 62. The height is the icon's alone.
    if (_textControl) size.width += _textControl->sizeThatFits(proposed).width + textToImageGap();
    return size;
}

void KRXPhotoCommentCountBadgeView::layoutSubcontrols() {
    const pf::Size bounds = this->bounds().size;
    // Until the badge has a size, its controls are not attached either.
    if (bounds.width == 0 || bounds.height == 0) return;
    pf::Size image;
    if (_imageControl) {
        image = _imageControl->sizeThatFits(bounds);
        _imageControl->setFrame({bounds.width - image.width, 0, image.width, image.height});
        if (_imageControl->superview() != this) addSubview(_imageControl);
    }
    if (_textControl) {
        const pf::Size text = _textControl->sizeThatFits(bounds);
        // In a badge 62 wide, an icon of 40 starts at 22 and a number of 18 at 0 with a gap of 4.
        // A number 20 high beside an icon 30 high gets y = 5.
        _textControl->setFrame({bounds.width - text.width - image.width - textToImageGap(),
                                std::round((image.height - text.height) / 2), text.width, text.height});
        if (_textControl->superview() != this) addSubview(_textControl);
    }
}

std::string KRXPhotoCommentCountBadgeView::accessibilityLabel() const {
    if (_commentCount == 0) return {};
    const bool one = _commentCount == 1;
    const char* key;
    switch (_commentStyle) {
    case kCommentStyleUnread: key = one ? "CommentUnreadStatusSingular" : "CommentUnreadStatusPlural"; break;
    // No state is read out like all read; a count of 1 takes the singular key.
    case kCommentStyleNone:
    case kCommentStyleRead: key = one ? "CommentReadStatusSingular" : "CommentReadStatusPlural"; break;
    default: return {};
    }
    return pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key), (long)_commentCount);
}
