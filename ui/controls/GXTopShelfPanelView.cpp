/*
 * Builds a panel from a picture, a title and a message. The texts can be set at any time and
 * request a layout, while the picture is loaded from the main bundle when the panel is activated.
 * Layout takes the picture's frame from the subclass and places the texts at fixed design
 * positions scaled to the screen.
 */
#include "ui/controls/GXTopShelfPanelView.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <vector>

pf::Value GXTopShelfPanelView::textAttributes(int fontStyle, float size, int lineBreakMode) {
    return pf::Value::dictionary({{"PFForegroundColor", pf::Value(pf::Ref<pf::Object>(GXColorWhite()))},
                                  {"GXTextAlignmentKey", 0},
                                  {"GXShadowOffset", pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}})},
                                  {"GXFontName", GXFontNameForStyle(fontStyle)},
                                  {"GXFontPointSize", double(size)},
                                  {"GXLineBreakModeKey", lineBreakMode}});
}

pf::Value GXTopShelfPanelView::titleAttributes() { return textAttributes(0, 40, 1); }
pf::Value GXTopShelfPanelView::messageAttributes() { return textAttributes(1, 20, 0); }

GXTopShelfPanelView::GXTopShelfPanelView(std::string imageName) : _imageName(std::move(imageName)) {
    _imageControl = GXImageControl::imageControl();
    _titleControl = pf::make<GXTextControl>();
    _messageControl = pf::make<GXTextControl>();
    addSubview(_imageControl);
    addSubview(_titleControl);
    addSubview(_messageControl);
}

GXTopShelfPanelView::~GXTopShelfPanelView() = default;

void GXTopShelfPanelView::setTitle(const std::string& title) {
    // The attributes are passed with each text, so the style does not depend on what was shown
    // before.
    _titleControl->setTextWithAttributes(title, titleAttributes());
    setNeedsLayout();
}

void GXTopShelfPanelView::setMessage(const std::string& message) {
    _messageControl->setTextWithAttributes(message, messageAttributes());
    setNeedsLayout();
}

void GXTopShelfPanelView::controlWasActivated() {
    GXControl::controlWasActivated();
    std::string path = pathForImageOfType(*pf::Bundle::mainBundle(), _imageName, "png");
    // A picture not found in the bundle sets null contents instead of loading from an empty path.
    // The lookup runs again on each activation.
    _imageControl->setImageAsContents(path.empty() ? nullptr : KRXImage::imageWithPath(path));
}

void GXTopShelfPanelView::layoutSubviews() {
    GXControl::layoutSubviews();
    // The frame is a pure virtual of the subclass, so it is asked for here and not in the
    // constructor.
    _imageControl->setFrame(imageFrame());
    // In design units the title spans y 160 to 215 and the message 43 to 150, which leaves 10
    // between them with the title on top. Rounding comes after scaling, so the final frames have
    // whole coordinates.
    _titleControl->setFrame(GXScaleRectToScreen(pf::Rect(584, 160, 500, 55)).integral());
    _messageControl->setFrame(GXScaleRectToScreen(pf::Rect(584, 43, 500, 107)).integral());
}

std::string GXTopShelfPanelView::accessibilityLabel() const {
    // Title first, then message, each falling back to its displayed text when no label was set.
    return GXAXJoinLabels(std::vector<std::string>{_titleControl->accessibilityLabel(), _messageControl->accessibilityLabel()});
}
