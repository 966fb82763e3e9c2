/*
 * Surrounds a content control with eight image pieces that form its shadow. Changing the style
 * rebuilds the child list, pieces first and content last, and asks for layout; changing the size
 * factor only asks for layout. Layout then places the pieces by their index in the child list, so
 * that order is shared by the name table, the rebuild and the frame table.
 */
#include "ui/controls/GXDropShadowControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/window/GXScreen.h"

namespace {

// The order must match the frames in layoutSubcontrols, which pairs pieces and frames by index.
constexpr const char* kPieceNames[8] = {"BottomRight", "TopRight", "BottomLeft", "TopLeft",
                                        "Left",        "Right",    "Top",        "Bottom"};

}  // namespace

// The style field starts at -1, which equals no style, so this call passes the setter's equality
// test and loads the pieces.
GXDropShadowControl::GXDropShadowControl() { setShadowStyle(kShadowStyleGray); }

GXDropShadowControl::~GXDropShadowControl() = default;

void GXDropShadowControl::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    if (_content) _content->removeFromSuperview();
    _content = std::move(content);
    // The content goes in after the pieces, which must stay the first eight children.
    if (_content) addSubview(_content);
}

void GXDropShadowControl::setShadowStyle(int32_t style) {
    if (style == _shadowStyle) return;
    _shadowStyle = style;
    _updateImages();
}

void GXDropShadowControl::setShadowSizeFactor(float factor) {
    if (factor == _sizeFactor) return;
    _sizeFactor = factor;
    setNeedsLayout();
}

void GXDropShadowControl::_updateImages() {
    std::vector<pf::Ref<GXControl>> controls;
    if (_shadowStyle == kShadowStylePlain || _shadowStyle == kShadowStyleGray) {
        auto bundle = primaryResourceBundle();
        std::string prefix = _shadowStyle == kShadowStyleGray ? "GrayShadow" : "Shadow";
        for (const char* piece : kPieceNames) {
            auto control = GXImageControl::imageControl();
            std::string path = bundle ? pathForImageOfType(*bundle, prefix + piece, "png") : "";
            // A piece whose picture is not found still gets a control without an image, so the
            // later pieces keep their indexes.
            control->setImage(path.empty() ? nullptr : KRXImage::imageWithPath(path));
            control->layer()->setEdgeAntialiasingMask(0);
            controls.push_back(control);
        }
    }
    if (_content) controls.push_back(_content);
    setControls(controls);
    // The new pieces have no frames yet.
    setNeedsLayout();
}

void GXDropShadowControl::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    if (_content) _content->setFrame({0, 0, W, H});
    const auto& children = subviews();
    // With no shadow style there are no pieces, and the content is the only child to place.
    if (children.size() < 8) return;
    // The interface's height, not the display's: on a display whose size differs from the
    // interface the root is scaled to it, and the shadow scales with everything else.
    const double s = int(GXScreen::drawingBounds().size.height * _sizeFactor);
    const float k = _shadowStyle == kShadowStylePlain ? 0.325f : _shadowStyle == kShadowStyleGray ? 0.25f : 0.0f;
    // The overlap onto the content. At an interface height of 720 and the default factor s is 36;
    // gray gives o = 9, leaving 27 outside the content, and plain gives int(11.7) = 11, leaving
    // 25.
    const double o = int(float(s) * k);
    const pf::Rect frames[8] = {
        {W - o, o - s, s, s},         // bottom right
        {W - o, H - o, s, s},         // top right
        {o - s, o - s, s, s},         // bottom left
        {o - s, H - o, s, s},         // top left
        {o - s, o, s, H - 2 * o},     // left
        {W - o, o, s, H - 2 * o},     // right
        {o, H - o, W - 2 * o, s},     // top
        {o, o - s, W - 2 * o, s},     // bottom
    };
    for (size_t i = 0; i < 8; ++i) children[i]->setFrame(frames[i]);
}
