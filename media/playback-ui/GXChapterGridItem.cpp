/*
 * Shows one chapter as a grid cell with a picture and a title. setChapterInfo() throws away the
 * old subcontrols, builds new ones from the chapter's dictionary and requests layout, and
 * layoutSubcontrols() then places them. Both controls are null until it has run, which is why the
 * focus and layout methods test them first.
 */
#include "media/playback-ui/GXChapterGridItem.h"

#include "media/images/GXImageProxy.h"
#include "media/playback-ui/GXVideoChapterProvider.h"
#include "platform/base/Format.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <cmath>

namespace {
constexpr double kUnplayableAlpha = 0.3;
}

GXChapterGridItem::GXChapterGridItem() {
    setAcceptsFocus(true);
    setAvoidsCursor(false);
    setIsAccessibilityElement(true);
}

GXChapterGridItem::~GXChapterGridItem() = default;

std::string GXChapterGridItem::chapterTitleText(const pf::Value& info) {
    // The stored index counts from zero and the shown number from one, so index 0 reads as chapter
    // 1.
    return pf::format(GXLocalizedString("GXChapterGridName"), info[GXVideoChapterIndexKey].intValue() + 1,
                      info[GXVideoChapterNameKey].stringValue());
}

void GXChapterGridItem::setChapterInfo(const pf::Value& info) {
    setControls({});
    _chapterInfo = info;
    pf::Ref<pf::Object> object = info[GXVideoChapterImageProxyKey].objectValue();
    auto* proxy = dynamic_cast<GXImageProxy*>(object.get());
    pf::IRef<GXImageProxy> art = proxy ? pf::IRef<GXImageProxy>(object, proxy) : nullptr;
    _imageControl = GXAsyncImageControl::imageControlWithImageProxy(art);
    _imageControl->setCropAndFill(true);
    // The default picture is set only when the small artwork is not available now. Asking can
    // itself start a fetch, as it does for a GXXMLImageProxy.
    if (art && !art->imageForImageSize(GXImageSizeSmall))
        _imageControl->setDefaultImage(art->defaultImageForImageSize(GXImageSizeSmall));
    const std::string title = chapterTitleText(info);
    _chapterTitleControl = pf::make<GXMarqueeTextControl>();
    _chapterTitleControl->setTextWithAttributes(title, GXTextAttributesForFontStyle(20, 0, nullptr, 2, 3));
    // An unplayable chapter is only dimmed here; it still accepts focus.
    setAlpha(info[GXVideoChapterIsPlayable].boolValue() ? 1.0 : kUnplayableAlpha);
    setAccessibilityLabel(title);
    addSubview(_imageControl);
    addSubview(_chapterTitleControl);
    setNeedsLayout();
}

pf::Rect GXChapterGridItem::focusCursorFrame() const {
    if (!_imageControl) return frame();
    const pf::Rect image = _imageControl->frame();
    const pf::Rect own = frame();
    // The image's frame is relative to this item, so the item's own origin is added: an item at
    // (100, 40) with its image at (0, 50) gives a cursor at (100, 90).
    return pf::Rect(own.origin.x + image.origin.x, own.origin.y + image.origin.y, image.size.width, image.size.height);
}

void GXChapterGridItem::controlWasFocused() {
    if (_chapterTitleControl) _chapterTitleControl->setAutoScrolls(true);
    if (_imageControl) setFocusedControl(_imageControl.get());
}

void GXChapterGridItem::controlWasUnfocused() {
    if (_chapterTitleControl) _chapterTitleControl->setAutoScrolls(false);
}

void GXChapterGridItem::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    // With H = 200 the image is 150 high at y 50, and the title is 28 high at y 16, ending at 44,
    // which leaves a gap of 6. Flooring keeps the positions whole.
    const double imageHeight = std::floor(0.75 * H), titleHeight = std::floor(0.14 * H);
    if (_imageControl) _imageControl->setFrame(pf::Rect(0, std::floor(H - imageHeight), W, imageHeight));
    if (_chapterTitleControl)
        _chapterTitleControl->setFrame(pf::Rect(0, std::floor(0.22 * H - titleHeight), W, titleHeight));
}
