/*
 * Lays text and pictures over a poster and exposes them to accessibility. The setters swap a
 * control in its slot and among the subviews together. layoutSubcontrols() then measures the
 * parts, adds up their heights, picks the stack's upper edge from the justification and places the
 * parts downwards from there. y grows upwards here, so a frame's origin is its lower left corner.
 */
#include "channels/screens/GXAdornedPosterControl.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920 x 1080 layout space, in the current screen's points.
double w1080(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }
double h1080(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }

// A part that is not set keeps the zero size.
struct Measured {
    double width = 0, height = 0;
};

// The width is rounded up after the clamp, so a text is not cut by a fraction of a point; the
// height stays as measured.
Measured measureText(const GXTextControl& text, double maxWidth, double maxHeight, uint32_t lines) {
    pf::Size size = text.renderedSizeWithMaxSizeMaxLinesMinWidth({maxWidth, maxHeight}, lines, maxWidth);
    return {std::ceil(std::min(size.width, maxWidth)), size.height};
}

}  // namespace

GXAdornedPosterControl::~GXAdornedPosterControl() = default;

// The slot still holds the old control while it leaves the view tree, and gives it up only
// afterwards. Without the first check, setting the same control again would remove it and add it
// back.
template <typename T>
void GXAdornedPosterControl::replaceAdornment(pf::Ref<T>& slot, pf::Ref<T> control) {
    if (slot == control) return;
    if (slot) slot->removeFromSuperview();
    slot = std::move(control);
    if (slot) addSubview(slot);
}

void GXAdornedPosterControl::setSlugAdornment(pf::Ref<GXTextControl> control) { replaceAdornment(_slug, std::move(control)); }
void GXAdornedPosterControl::setTitleAdornment(pf::Ref<GXTextControl> control) {
    replaceAdornment(_title, std::move(control));
}
void GXAdornedPosterControl::setTitleImageAdornment(pf::Ref<GXImageControl> control) {
    replaceAdornment(_titleImage, std::move(control));
}
void GXAdornedPosterControl::setLogoImageAdornment(pf::Ref<GXImageControl> control) {
    replaceAdornment(_logoImage, std::move(control));
}
void GXAdornedPosterControl::setBodyAdornment(pf::Ref<GXTextControl> control) { replaceAdornment(_body, std::move(control)); }
void GXAdornedPosterControl::setActionTextAdornment(pf::Ref<GXTextControl> control) {
    replaceAdornment(_actionText, std::move(control));
}

// The x origin depends on the text's own width except at the left inset. With W = 500 and a width
// of 101, centring gives ceil(199.5) = 200.
double GXAdornedPosterControl::actionTextX(double width) const {
    const double W = bounds().size.width;
    switch (_actionTextAlignment) {
    case 1: return W - w1080(40) - width;
    case 2: return std::ceil((W - width) / 2);
    default: return w1080(40);
    }
}

void GXAdornedPosterControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    // An unsized poster has nothing to measure against, so even the base layout is skipped.
    if (W == 0 || H == 0) return;
    GXPosterControl::layoutSubcontrols();
    const double M = w1080(600), L = w1080(40), R = w1080(40);

    // The logo stands outside the stack. It is placed first because the branch for a lone action
    // text returns early.
    if (_logoImage) {
        const pf::Size logo = _logoImage->pixelBounds();
        _logoImage->setFrame({std::ceil(W - R - logo.width), std::ceil(H - h1080(42) - logo.height), logo.width,
                              logo.height});
    }

    // Measure the stack from the top down.
    Measured action, slug, title, body;
    // S is the height of the whole stack. It must be complete before placing starts, since the
    // middle and bottom positions depend on it.
    double S = 0;
    if (_actionText) {
        action = measureText(*_actionText, M, h1080(45), 1);
        S = action.height;
    }
    // A lone action text needs no stack: y is its lower edge directly. In the middle, with H = 400
    // and a height of 30, y = ceil(400 - 185) - 30 = 185.
    if (_actionText && !_slug && !_title && !_titleImage && !_body) {
        const double ah = action.height;
        double y = 0;
        switch (_justification) {
        case 0: y = std::ceil(H - h1080(42) - ah); break;
        case 1: y = std::ceil(H - (H - ah) / 2) - ah; break;
        case 2: y = h1080(52); break;
        default: break;
        }
        _actionText->setFrame({actionTextX(action.width), y, action.width, ah});
        return;
    }
    if (_slug) {
        slug = measureText(*_slug, M, h1080(22), 1);
        S += slug.height;
    }
    // The stack's measure counts the gap under a title image only before a body, while the
    // placing always leaves it, so an action text straight after the image sits that much lower.
    const double titleImageGap = h1080(35);
    // A title image takes the title's place: when both are set, the text title is neither measured
    // nor given a frame here.
    if (_titleImage) {
        const pf::Size pixels = _titleImage->pixelBounds();
        // Width and height are clamped separately, so the frame need not keep the picture's
        // proportions. With one point per layout unit, 900 x 100 pixels become a frame of 600 x
        // 100.
        title = {std::ceil(std::min(pixels.width, M)), std::ceil(std::min(pixels.height, h1080(150)))};
        S += title.height;
        if (_body) S += titleImageGap;
    } else if (_title) {
        title = measureText(*_title, M, h1080(126), 3);
        S += title.height;
    }
    if (_body) {
        body = measureText(*_body, M, h1080(80), 3);
        S += body.height;
        if (_actionText) S += h1080(9);
    }

    // T is the upper edge of the next part to place. In the middle, with H = 1000 and S = 200, it
    // starts at ceil(1000 - 400) = 600 and the stack reaches down to 400. At the bottom it starts
    // S above the lower inset.
    double T = 0;
    switch (_justification) {
    case 0: T = std::ceil(H - h1080(42)); break;
    case 1: T = std::ceil(H - (H - S) / 2); break;
    case 2: T = S + h1080(52); break;
    default: break;
    }
    // Each call lowers T by the part's height, so the order of the calls below is the order of the
    // parts from top to bottom.
    auto place = [&](GXControl& control, double x, const Measured& size) {
        control.setFrame({x, T - size.height, size.width, size.height});
        T -= size.height;
    };
    if (_slug) place(*_slug, L, slug);
    if (_titleImage) {
        place(*_titleImage, L, title);
        T -= titleImageGap;
    } else if (_title) {
        place(*_title, L, title);
    }
    if (_body) {
        place(*_body, L, body);
        T -= h1080(9);
    }
    if (_actionText) place(*_actionText, actionTextX(action.width), action);
}

// This order fixes the accessibility indexes. Slots that are not set are left out, so the indexes
// after them move up.
std::vector<GXControl*> GXAdornedPosterControl::adornments() const {
    std::vector<GXControl*> set;
    for (GXControl* control : std::initializer_list<GXControl*>{_slug.get(), _title.get(), _titleImage.get(),
                                                                _logoImage.get(), _body.get(), _actionText.get()})
        if (control) set.push_back(control);
    return set;
}

// The closures hold the poster weakly, so a kept array does not keep the poster alive; once it is
// gone they answer zero, null and not found. Each call builds the list anew, so an index holds
// only until an adornment is set or removed.
pf::KeyValueArray<GXControl> GXAdornedPosterControl::accessibilityControls() const {
    pf::Weak<GXAdornedPosterControl> weakThis(this);
    return pf::KeyValueArray<GXControl>(
        [weakThis] {
            auto strong = weakThis.strongRef();
            return strong ? int32_t(strong->adornments().size()) : 0;
        },
        [weakThis](int32_t index) -> GXControl* {
            auto strong = weakThis.strongRef();
            return strong ? strong->adornments()[size_t(index)] : nullptr;
        },
        [weakThis](const GXControl* control) -> int32_t {
            auto strong = weakThis.strongRef();
            if (!strong) return pf::KeyValueArray<GXControl>::kNotFound;
            const auto set = strong->adornments();
            auto found = std::find(set.begin(), set.end(), control);
            return found == set.end() ? pf::KeyValueArray<GXControl>::kNotFound : int32_t(found - set.begin());
        });
}
