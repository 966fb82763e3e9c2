/*
 * Stacks a picture and two centred lines of text, placed by hand in layoutSubcontrols. The picture
 * sits at a fixed height of the design, the header hangs under it and the footer under the header,
 * so each frame depends on the one before. Changing either text asks for a new layout because the
 * frames come from the rendered text sizes.
 */
#include "podcastscreens/KRXPodcastEmptyControl.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

namespace {

// Lengths of the 1920 x 1080 design, in screen units.
double designHeight(double height) { return KRXNormToHeight(KRXNormFromHeight(height, 2)); }

// Y grows upwards, so the origin is the bottom edge and lies one height under top. With midX 960,
// top 500 and a size of 300 x 40 the result is x 810, y 460, 300 x 40.
pf::Rect centredBelow(double midX, double top, pf::Size size) {
    return pf::Rect(midX - size.width / 2, top - size.height, size.width, size.height).integral();
}

}  // namespace

KRXPodcastEmptyControl::KRXPodcastEmptyControl()
    : _headerTextControl(pf::make<GXTextControl>()),
      _footerTextControl(pf::make<GXTextControl>()),
      _podcastLogo(pf::make<GXImageControl>()) {
    // Without a bundle the picture has no image, which layoutSubcontrols allows for.
    if (auto bundle = primaryResourceBundle())
        _podcastLogo->setImage(KRXImage::imageWithURL(urlForImageOfType(*bundle, "podcastguy-min", "png")));
    addSubview(_headerTextControl);
    addSubview(_footerTextControl);
    addSubview(_podcastLogo);
}

KRXPodcastEmptyControl::~KRXPodcastEmptyControl() = default;

void KRXPodcastEmptyControl::setHeaderText(const std::string& text) {
    _headerTextControl->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorFailureReasonAttributes());
    setNeedsLayout();
}

void KRXPodcastEmptyControl::setFooterText(const std::string& text) {
    _footerTextControl->setTextWithAttributes(text, GXThemeInfo::sharedTheme()->errorSuggestionAttributes());
    setNeedsLayout();
}

std::string KRXPodcastEmptyControl::headerText() const { return _headerTextControl->text(); }
std::string KRXPodcastEmptyControl::footerText() const { return _footerTextControl->text(); }

void KRXPodcastEmptyControl::layoutSubcontrols() {
    // Floored so that an odd width still has a whole centre: 1921 gives 960.
    const double midX = std::floor(bounds().size.width / 2);
    pf::Size logoSize;
    if (KRXImage* image = _podcastLogo->image()) logoSize = image->pixelBounds().size;
    const double logoMidY = designHeight(655);
    _podcastLogo->setFrame(
        pf::Rect(midX - logoSize.width / 2, logoMidY - logoSize.height / 2, logoSize.width, logoSize.height).integral());
    // Reads the picture's frame, so that must be set first; minY is its bottom edge.
    const pf::Rect header = centredBelow(midX, _podcastLogo->frame().minY() - designHeight(20), _headerTextControl->renderedSize());
    _headerTextControl->setFrame(header);
    _footerTextControl->setFrame(centredBelow(midX, header.minY() - designHeight(30), _footerTextControl->renderedSize()));
}

void KRXPodcastEmptyControl::controlWasActivated() {
    GXControl::controlWasActivated();
    GXAXPostFocusContextChange(this);
}

std::string KRXPodcastEmptyControl::accessibilityLabel() const {
    // Header first, so that the label follows the order on screen.
    return GXAXJoinLabelsInArray(std::vector<std::string>{_headerTextControl->accessibilityLabel(), _footerTextControl->accessibilityLabel()});
}
