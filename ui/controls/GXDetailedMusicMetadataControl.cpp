/*
 * Shows the details of a music item as a single column of lines hung from the top edge, with y
 * growing upward. Each setter restyles one line and asks for a new layout, and layoutSubcontrols
 * then places each line relative to the one above it. The price and the rating image are created
 * when first set, so the layout and the accessibility label check whether they exist. The song
 * title is a marquee whose scrolling follows both a stored permission and the activation of the
 * control.
 */
#include "ui/controls/GXDetailedMusicMetadataControl.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTruncateTail = 3;

pf::Value songTitleAttributes() { return GXTextAttributesForFontStyle(28, 0, nullptr, 0, kTruncateTail); }
// Shared by the artist and album lines.
pf::Value artistAttributes() {
    return GXTextAttributesForFontStyle(24, 1, GXColorGray68(), 0, kTruncateTail);
}
// Shared by track info, duration, release date and price.
pf::Value detailsAttributes() {
    return GXTextAttributesForFontStyle(22, 1, GXColorGray68(), 0, kTruncateTail);
}

}  // namespace

GXDetailedMusicMetadataControl::GXDetailedMusicMetadataControl()
    : _songTitle(pf::make<GXMarqueeTextControl>()),
      _songArtist(pf::make<GXTextControl>()),
      _albumTitle(pf::make<GXTextControl>()),
      _trackInfo(pf::make<GXTextControl>()),
      _duration(pf::make<GXTextControl>()),
      _releaseDate(pf::make<GXTextControl>()) {
    addSubview(_songTitle);
    addSubview(_songArtist);
    addSubview(_albumTitle);
    addSubview(_trackInfo);
    addSubview(_duration);
    addSubview(_releaseDate);
}

GXDetailedMusicMetadataControl::~GXDetailedMusicMetadataControl() = default;

void GXDetailedMusicMetadataControl::setSongTitle(const std::string& title) {
    _songTitle->setAttributedString(pf::make<pf::AttributedString>(title, songTitleAttributes()));
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setSongArtist(const std::string& artist) {
    _songArtist->setTextWithAttributes(artist, artistAttributes());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setAlbumTitle(const std::string& album) {
    _albumTitle->setTextWithAttributes(album, artistAttributes());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setTrackInfo(const std::string& info) {
    _trackInfo->setTextWithAttributes(info, detailsAttributes());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setDuration(const std::string& duration) {
    _duration->setTextWithAttributes(duration, detailsAttributes());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setReleaseDate(const std::string& date) {
    _releaseDate->setTextWithAttributes(date, detailsAttributes());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setPrice(const std::string& price) {
    if (!_price) {
        _price = pf::make<GXTextControl>();
        addSubview(_price);
    }
    _price->setTextWithAttributes(price, detailsAttributes());
    setNeedsLayout();
}

// Null removes the rating image, and a later rating creates a new one. The rating text is turned
// into an image by the transformer and is not shown as text.
void GXDetailedMusicMetadataControl::setRating(const std::string* rating) {
    if (!rating) {
        // Taken out of the view before the reference is dropped, since afterwards there is no
        // pointer left to remove it with.
        if (_ratingImage) _ratingImage->removeFromSuperview();
        _ratingImage = nullptr;
        setNeedsLayout();
        return;
    }
    if (!_ratingImage) {
        _ratingImage = pf::make<GXImageControl>();
        addSubview(_ratingImage);
    }
    pf::Value image = movieRatingStringTransformer()->transformedValue(pf::Value(*rating));
    _ratingImage->setImage(image.objectValueAs<KRXImage>());
    setNeedsLayout();
}

void GXDetailedMusicMetadataControl::setScrollingAllowed(bool allowed) {
    if (allowed == _scrollingAllowed) return;
    // Remembered as well as applied, because deactivation stops the marquee and activation needs
    // to know whether to start it again.
    _scrollingAllowed = allowed;
    _songTitle->setAutoScrolls(allowed);
}

void GXDetailedMusicMetadataControl::controlWasActivated() {
    GXControl::controlWasActivated();
    _songTitle->setAutoScrolls(_scrollingAllowed);
}

void GXDetailedMusicMetadataControl::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Stops the marquee without touching _scrollingAllowed, so the next activation restores the
    // earlier state.
    _songTitle->setAutoScrolls(false);
}

void GXDetailedMusicMetadataControl::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    const double W = size.width, H = size.height;
    // The left margin and the gaps are fractions of the control's own size, so the column scales
    // with it. With W 800 and H 400, x is 10 and a title 30 high sits at 400 - 30 - 26 = 344.
    const double x = 0.0125 * W;
    pf::Size title = _songTitle->renderedSize();
    pf::Rect above{x, std::floor(H - title.height - 0.065 * H), std::min(title.width, W),
                   title.height};
    _songTitle->setFrame(above);

    auto placeBelow = [&](GXControl& control, pf::Size own, double gap) {
        pf::Rect frame{x, std::floor(above.origin.y - own.height - gap), own.width, own.height};
        control.setFrame(frame);
        above = frame;
    };
    auto text = [&](GXTextControl& control, double gap) {
        placeBelow(control, control.renderedSizeWithMaxSize(size), gap);
    };
    // A line without text still uses up its gap, while a missing price or rating takes no room at
    // all. The larger gap before the track info sets the details apart from the names above.
    text(*_songArtist, 0.005 * H);
    text(*_albumTitle, 0.0075 * H);
    text(*_trackInfo, 0.085 * H);
    text(*_duration, 0.0225 * H);
    text(*_releaseDate, 0.0225 * H);
    if (_price) text(*_price, 0.0225 * H);
    if (_ratingImage) placeBelow(*_ratingImage, _ratingImage->sizeThatFits(size), 0.0225 * H);
}

// Reads the lines in the order they are laid out, top to bottom; a missing price or rating adds an
// empty string.
std::string GXDetailedMusicMetadataControl::accessibilityLabel() const {
    return GXAXJoinLabels(_songTitle->accessibilityLabel(), _songArtist->accessibilityLabel(),
                          _albumTitle->accessibilityLabel(), _trackInfo->accessibilityLabel(),
                          _duration->accessibilityLabel(), _releaseDate->accessibilityLabel(),
                          _price ? _price->accessibilityLabel() : std::string(),
                          _ratingImage ? _ratingImage->accessibilityLabel() : std::string());
}
