/*
 * Shows an image and a text side by side, the shorter one centred vertically against the taller.
 * The setters announce their change by key, and the control observes itself under those keys, so
 * each change comes back through one observer method. That method updates the matching child or
 * just asks for a layout. Children are made when first needed, and measuring and layout share the
 * same image size and gap rule.
 */
#include "ui/widgets/KRXImageAndTextControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/LayerFilter.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXScaling.h"

#include <algorithm>
#include <cmath>

namespace {
// These must match the keys the setters announce, or a change would not reach the children or the
// layout. The constructor and destructor both walk this list, which keeps registration and removal
// paired.
const char* const kObservedKeys[] = {"image", "text", "imageOnLeft", "preferredImageHeight",
                                     "gapBetweenImageAndText"};
}

// The fields are assigned directly, before any observer is registered, so the update methods have
// to be called by hand here.
KRXImageAndTextControl::KRXImageAndTextControl(pf::Ref<KRXImage> image, pf::Ref<pf::AttributedString> text) {
    if (image) {
        // Without another preferred height, the image is as tall as its pixel height.
        _preferredImageHeight = float(image->pixelBounds().size.height);
        _image = std::move(image);
        _imageDidChange();
    }
    if (text) {
        _text = std::move(text);
        _textDidChange();
    }
    _imageOnLeft = true;
    _gapBetweenImageAndText = std::floor(GXScaleWidthToScreen(10));
    for (const char* key : kObservedKeys)
        addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), key, 0, nullptr);
}

KRXImageAndTextControl::~KRXImageAndTextControl() {
    // Takes back each registration the constructor made.
    for (const char* key : kObservedKeys) removeObserverForKeyPath(this, key);
}

void KRXImageAndTextControl::setImageOnLeft(bool left) {
    // The assignment runs inside the change announcement; a plain write to the field would leave
    // the layout as it was.
    changeValueForKey("imageOnLeft", [&] { _imageOnLeft = left; });
}
void KRXImageAndTextControl::setImage(pf::Ref<KRXImage> image) {
    changeValueForKey("image", [&] { _image = std::move(image); });
}
void KRXImageAndTextControl::setText(pf::Ref<pf::AttributedString> text) {
    changeValueForKey("text", [&] { _text = std::move(text); });
}
void KRXImageAndTextControl::setPreferredImageHeight(float height) {
    changeValueForKey("preferredImageHeight", [&] { _preferredImageHeight = height; });
}
void KRXImageAndTextControl::setGapBetweenImageAndText(float gap) {
    changeValueForKey("gapBetweenImageAndText", [&] { _gapBetweenImageAndText = gap; });
}

void KRXImageAndTextControl::observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object*,
                                                                       const pf::Value&, void*) {
    if (keyPath == "image")
        _imageDidChange();
    else if (keyPath == "text")
        _textDidChange();
    else
        setNeedsLayout();
}

void KRXImageAndTextControl::_imageDidChange() {
    if (!_imageControl) {
        _imageControl = GXImageControl::imageControl();
        // Tint and alpha go to the child once, when it is made.
        if (_imageTintColor) {
            auto tint = pf::LayerFilter::filterWithType(pf::LayerFilter::kMultiplyColor, "tint");
            tint->setValueForKey(pf::Value(pf::Ref<pf::Object>(_imageTintColor)), "inputColor");
            _imageControl->layer()->setFilters(pf::Value::array({pf::Value(pf::Ref<pf::Object>(tint))}));
        }
        _imageControl->setAlpha(_imageAlpha);
    }
    // A null image is passed on too: the child stays in place and the layout gives it an empty
    // frame.
    _imageControl->setImage(_image);
    // The child is added once; later changes find it already in place.
    if (_imageControl->superview() != this) addSubview(_imageControl);
    setNeedsLayout();
}

void KRXImageAndTextControl::_textDidChange() {
    if (!_textControl) _textControl = GXTextControl::textControl();
    _textControl->setAttributedString(_text);
    if (_textControl->superview() != this) addSubview(_textControl);
    setNeedsLayout();
}

pf::Size KRXImageAndTextControl::imageSize() const {
    if (!_image || !_imageControl) return {};
    double h = _preferredImageHeight;
    // The height is fixed and the width follows the aspect ratio, rounded up to a whole unit:
    // height 40 at a ratio of 1.5 gives 60 by 40.
    return {std::ceil(h * _imageControl->aspectRatio()), h};
}

pf::Size KRXImageAndTextControl::sizeThatFits(pf::Size proposed) const {
    pf::Size image = imageSize();
    pf::Size text = _textControl ? _textControl->renderedSizeWithMaxSize(proposed) : pf::Size{};
    // The gap counts only with an image. A 60 by 40 image, a gap of 10 and a 100 by 30 text need
    // 170 by 40.
    double gap = _image ? _gapBetweenImageAndText : 0;
    return {gap + image.width + text.width, std::max(text.height, image.height)};
}

void KRXImageAndTextControl::layoutSubcontrols() {
    pf::Size T = _textControl ? _textControl->renderedSize() : pf::Size{};
    pf::Size I = imageSize();
    double g = _image ? _gapBetweenImageAndText : 0;
    if (_imageControl) {
        if (_image) {
            // Half the height difference, rounded down to a whole unit, centres a shorter image; a
            // taller one starts at the top.
            double y = T.height > I.height ? std::floor((T.height - I.height) / 2) : 0;
            // On the right, the image starts after the text and the gap: at 110 for a text 100
            // wide and a gap of 10.
            double x = _imageOnLeft ? 0 : g + T.width;
            _imageControl->setFrame({x, y, I.width, I.height});
        } else {
            // An empty frame takes the old image's space away while keeping the child for the next
            // image.
            _imageControl->setFrame(pf::Rect());
        }
    }
    if (_textControl) {
        // Without an image both terms are 0, so the text starts at the left edge whichever side
        // the image is set to.
        double x = _imageOnLeft ? g + I.width : 0;
        // A 30 high text beside a 40 high image starts at 5.
        double y = _image && I.height > T.height ? std::floor((I.height - T.height) / 2) : 0;
        _textControl->setFrame({x, y, T.width, T.height});
    }
}
