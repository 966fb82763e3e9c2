/*
 * Places a logo, a title and a description by fixed design coordinates, with the texts looked up
 * by key. The setters store their value, update the control concerned and ask for layout;
 * layoutSubcontrols then works out the frames from the width and logo flag of that moment. The
 * constructor makes the controls before it calls setTitleKey, which writes to _title without a
 * null test. Scaling to the screen happens in layout alone, so the stored width stays in design
 * units.
 */
#include "music/MUSICTopShelfLumoraMatchView.h"

#include "media/images/GXURLImageProxy.h"
#include "music/MUSICNEWAppliance.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTopShelfPanelView.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXScaling.h"

namespace {

// Design coordinates of a 1280 × 720 screen, y up.
constexpr float kDesignWidth = 1280;
constexpr float kDesignHeight = 720;
// With y up, the title (200 to 255) stands above the description (110 to 190). The logo ends at x
// 172 + 364 = 536, 48 before the texts, and a description of the default 585 ends at 1169, inside
// the 1280.
constexpr float kTextX = 584;
constexpr float kTitleY = 200, kTitleHeight = 55, kTitleWidthWithLogo = 500;
constexpr float kDescriptionY = 110, kDescriptionHeight = 80;
const pf::Rect kLogoFrame(172, 20, 364, 270);

std::string musicString(const std::string& key) { return GXApplianceLocalizedString(key, kMusicApplianceIdentifier); }

pf::IRef<GXImageProxy> matchLogo() {
    // No path gives an empty URL, which is turned down like one that is not HTTP. The logo control
    // then has no image until setShowsLogo(true) asks again.
    std::optional<std::string> path = MUSICNEWAppliance::matchLogoPath();
    pf::URL url = path ? pf::URL::URLWithString(*path) : pf::URL();
    if (!url || !url.isHTTPFamilyURL()) return nullptr;
    return pf::IRef<GXImageProxy>(GXURLImageProxy::proxyWithURL(url));
}

}  // namespace

MUSICTopShelfLumoraMatchView::MUSICTopShelfLumoraMatchView() {
    _logo = GXAsyncImageControl::imageControlWithImageProxy(matchLogo());
    _logo->setAcceptsFocus(false);
    _title = pf::make<GXTextControl>();
    _description = pf::make<GXTextControl>();
    addSubview(_logo);
    addSubview(_title);
    addSubview(_description);
    setTitleKey("MusicCloudLibraryMatchCategory");
}

MUSICTopShelfLumoraMatchView::~MUSICTopShelfLumoraMatchView() = default;

void MUSICTopShelfLumoraMatchView::setTitleKey(const std::string& key) {
    _titleKey = key;
    _title->setTextWithAttributes(musicString(key), GXTopShelfPanelView::titleAttributes());
    setNeedsLayout();
}

void MUSICTopShelfLumoraMatchView::setDescriptionKey(const std::string& key) {
    _descriptionKey = key;
    _description->setTextWithAttributes(musicString(key), GXTopShelfPanelView::messageAttributes());
    setNeedsLayout();
}

void MUSICTopShelfLumoraMatchView::setMaxDescriptionWidth(float width) {
    _maxWidth = width;
    setNeedsLayout();
}

void MUSICTopShelfLumoraMatchView::setShowsLogo(bool shows) {
    _showsLogo = shows;
    // The store front may have come after the panel was made.
    if (shows && !_logo->imageProxy()) _logo->setImageProxy(matchLogo());
    setNeedsLayout();
}

void MUSICTopShelfLumoraMatchView::layoutSubcontrols() {
    const float width = _maxWidth > 0 ? _maxWidth : _showsLogo ? kDefaultWidthWithLogo : kDefaultWidthWithoutLogo;
    // The limit is scaled before measuring, so the measured widths are already in screen units and
    // must not be scaled again.
    const pf::Size maxSize = GXScaleSizeToScreen(pf::Size(width, kDesignHeight));
    const float titleY = GXScaleHeightToScreen(kTitleY), titleHeight = GXScaleHeightToScreen(kTitleHeight);
    const float descriptionY = GXScaleHeightToScreen(kDescriptionY);
    const float descriptionHeight = GXScaleHeightToScreen(kDescriptionHeight);
    const float descriptionWidth = float(_description->renderedSizeWithMaxSize(maxSize).width);
    if (_showsLogo) {
        _logo->setFrame(GXScaleRectToScreen(kLogoFrame));
        _title->setFrame(GXScaleRectToScreen(pf::Rect(kTextX, kTitleY, kTitleWidthWithLogo, kTitleHeight)).integral());
        _description->setFrame(
            pf::Rect(GXScaleWidthToScreen(kTextX), descriptionY, descriptionWidth, descriptionHeight).integral());
        return;
    }
    // The texts alone stand centred.
    const float screenWidth = GXScaleWidthToScreen(kDesignWidth);
    // On a screen 1280 wide, a title measured at 300 starts at x (1280 - 300) * 0.5 = 490.
    const float titleWidth = float(_title->renderedSizeWithMaxSize(maxSize).width);
    _logo->setFrame(pf::Rect());
    _title->setFrame(pf::Rect((screenWidth - titleWidth) * 0.5f, titleY, titleWidth, titleHeight).integral());
    _description->setFrame(
        pf::Rect((screenWidth - descriptionWidth) * 0.5f, descriptionY, descriptionWidth, descriptionHeight).integral());
}

// The spoken title has a key of its own, so setTitleKey does not change it.
std::string MUSICTopShelfLumoraMatchView::accessibilityLabel() const {
    return GXAXJoinLabels(musicString("MusicLumoraMatchTitleAX"), _description->accessibilityLabel());
}
