/*
 * Stacks a picture and up to two lines of text, all centred across the view. The setters swap
 * children through one helper, and layout measures whatever children are present, so parts can be
 * missing or replaced at any time.
 */
#include "ui/widgets/KRXSearchViewPreview.h"

#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

KRXSearchViewPreview::KRXSearchViewPreview(const std::optional<std::string>& title, const std::optional<std::string>& subTitle) {
    auto tower = GXImageControl::imageControl();
    tower->setImage(imageFromPrimaryBundle("RadioIcon", "png"));
    setTowerControl(tower);
    // A missing title or subtitle gets no control at all, which layout then passes over.
    if (title) {
        auto text = GXTextControl::textControl();
        text->setTextWithAttributes(*title, GXTextAttributesForFontStyle(21, 0, nullptr, 2, 3));
        setTitleControl(text);
    }
    if (subTitle) {
        auto text = GXTextControl::textControl();
        text->setTextWithAttributes(*subTitle, GXTextAttributesForFontStyle(19, 0, GXColorGray40(), 2, 1));
        setSubtitleControl(text);
    }
}

KRXSearchViewPreview::~KRXSearchViewPreview() = default;

pf::Ref<KRXSearchViewPreview> KRXSearchViewPreview::initWithTitleSubTitle(const std::optional<std::string>& title,
                                                                          const std::optional<std::string>& subTitle) {
    return pf::make<KRXSearchViewPreview>(title, subTitle);
}

void KRXSearchViewPreview::replaceChild(GXControl* old, const pf::Ref<GXControl>& control) {
    if (old) old->removeFromSuperview();
    if (control) addSubview(control);
    setNeedsLayout();
}

void KRXSearchViewPreview::setTowerControl(pf::Ref<GXImageControl> control) {
    // The old child is taken out while the member still holds it; assigning the member first would
    // lose the pointer to it.
    replaceChild(_towerControl.get(), pf::Ref<GXControl>(control));
    _towerControl = std::move(control);
}

void KRXSearchViewPreview::setTitleControl(pf::Ref<GXControl> control) {
    replaceChild(_titleControl.get(), control);
    _titleControl = std::move(control);
}

void KRXSearchViewPreview::setSubtitleControl(pf::Ref<GXControl> control) {
    replaceChild(_subtitleControl.get(), control);
    _subtitleControl = std::move(control);
}

void KRXSearchViewPreview::layoutSubcontrols() {
    const pf::Size box = bounds().size;
    pf::Size image{0, 0};
    // The picture keeps its own pixel size and is not scaled to the view. Without one the size
    // stays zero and the texts are placed from the view's centre.
    if (_towerControl && _towerControl->image()) image = _towerControl->image()->pixelBounds().size;
    const pf::Point tower{(box.width - image.width) * 0.5, (box.height - image.height) * 0.5};
    if (_towerControl) _towerControl->setFrame({tower.x, tower.y, image.width, image.height});

    // y grows upwards, so this line lies 245 design units below the picture's top. With one pixel
    // per unit, a view 700 high and a picture 400 high give 150 + 400 - 245 = 305. A title 30 high
    // then starts at 275, and a subtitle 20 high at 275 - 19 - 20 = 236.
    double titleY = tower.y + image.height - GXScaleHeightToScreen(245);
    if (_titleControl) {
        const pf::Size size = _titleControl->sizeThatFits(box);
        titleY -= size.height;
        _titleControl->setFrame({(box.width - size.width) * 0.5, titleY, size.width, size.height});
    }
    // Without a title, titleY is still the line under the picture's top, and the subtitle hangs
    // from there.
    if (_subtitleControl) {
        const pf::Size size = _subtitleControl->sizeThatFits(box);
        _subtitleControl->setFrame(
            {(box.width - size.width) * 0.5, titleY - GXScaleHeightToScreen(19) - size.height, size.width, size.height});
    }
}
