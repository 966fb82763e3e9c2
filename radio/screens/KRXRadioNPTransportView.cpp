/*
 * Shows the text and progress bar beside the radio artwork: title, artist, album, station,
 * followers, badges, and a message when a skip is limited. Setting a track or a station fills the
 * controls and asks for layout; the track's property notices do the same later. The frame helpers
 * build on one another from the bar upwards, working from measured text and hidden flags instead
 * of frames already set. A skip notice swaps the lines at the bottom for a message, and a one-shot
 * timer followed by a fade brings them back. Deactivation ends that cycle at once.
 */
#include "radio/screens/KRXRadioNPTransportView.h"

#include "media/playback-ui/GXMusicNowPlayingTransportLayer.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "radio/screens/KRXRadioBadgeBackgroundImageControl.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioDataClient.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXInvocationAnimationDelegate.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kDebugFeature = "com.zelto.dorvane.quenby.debug";
constexpr const char* kDebugMessageProperty = "KRXDataPropertyRadioAssetDebugMessage";
constexpr const char* kFadeInKey = "fadeInAnimation";
constexpr const char* kFadeOutKey = "fadeOutAnimation";
constexpr double kFadeDuration = 0.3;
// The first message stays for this long; one that replaces a showing message restarts the
// shorter wait, counted from the last skip.
constexpr double kFirstMessageSeconds = 5.6;
constexpr double kReplacedMessageSeconds = 5.0;

// Layout numbers are given for a reference resolution and converted to the current one. Each must
// go through the helper for the resolution it was measured in; heights for 1080 and 720 are both
// in use below.
double height1080(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080)); }
double width1080(double width) { return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080)); }
double height720(double height) { return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution720)); }

// As y grows upwards here, this is the top edge of the rectangle, the one further from the bar.
double maxY(const pf::Rect& rect) { return rect.origin.y + rect.size.height; }
double maxX(const pf::Rect& rect) { return rect.origin.x + rect.size.width; }

// A missing picture counts as zero by zero, so layout closes the space instead of dereferencing
// null.
pf::Size pixelSize(const KRXImage* image) { return image ? image->pixelBounds().size : pf::Size{}; }

// A null object reads as an empty string, which lets the callers run with no track set.
std::string property(const KRXDataObject* object, const char* name) {
    return object ? object->valueForProperty(name).stringValue() : std::string();
}

// Needs both an internal build and the feature switch. The constructor asks once, so a later
// change of the switch does not add or remove the debug line.
bool debugMessagesEnabled() {
    if (!KRXSettingsFacade::sharedInstance()->runningAnInternalBuild()) return false;
    auto* features = GXFeatureManagerInterface::shared();
    return features && features->isFeatureEnabled(kDebugFeature);
}

pf::Ref<KRXDataCollection> playingStation() {
    auto client = pf::dynamicCast<KRXRadioDataClient>(KRXDataServer::defaultServer()->dataClientOfType(kKRXDataClientTypeRadio));
    return client ? client->currentPlayingStation() : nullptr;
}

// The text for a skip's outcome; empty when nothing is to be said.
// A notice without a result, or a skip without its count, says nothing rather than a wrong count.
std::string skipMessage(const pf::Value& userInfo) {
    pf::Value result = userInfo[KRXRadioSkipResultKey];
    if (!result.isNumber()) return {};
    switch (result.intValue()) {
        // The count picks the wording: 0 and 1 have texts of their own, 2 to 4 are put into the
        // format, and 5 or more says nothing.
        case 0: {
            pf::Value count = userInfo[KRXRadioSkipRemainingSkipCountKey];
            if (!count.isNumber()) return {};
            int64_t remaining = count.intValue();
            if (remaining == 0) return localizedStoreString("RadioLastSkipUsed");
            if (remaining == 1) return localizedStoreString("RadioSingleSkipWarning");
            if (remaining >= 2 && remaining <= 4)
                return pf::format(localizedStoreString("RadioMultipleSkipWarningFormat"), pf::Value(remaining));
            return {};
        }
        case 1: {
            auto station = playingStation();
            pf::Value frequency = station ? station->valueForProperty(kKRXDataPropertySkipFrequency) : pf::Value();
            // A missing or zero frequency can't fill the description, so the general text is used
            // instead.
            if (frequency.isNumber() && frequency.doubleValue() != 0)
                return pf::format(localizedStoreString("RadioSkipLimitDescription"), frequency);
            return localizedStoreString("RadioStationSkipDisabled");
        }
        case 2: return localizedStoreString("RadioTrackSkipDisabled");
        case 3: return localizedStoreString("RadioStationSkipDisabled");
        default: return {};
    }
}

// Animates the layer only; the caller sets the control's alpha to the final value, which shows
// once the animation is removed. With a delay, a Backwards fill is needed so that the starting
// opacity shows during the wait.
pf::Ref<PFBasicAnimation> opacityFade(double from, double to, bool easeIn, double delay, pf::FillMode fill) {
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(from);
    fade->setToValue(to);
    fade->setDuration(kFadeDuration);
    fade->setTimingFunction(easeIn ? pf::TimingFunction::easeIn() : pf::TimingFunction::easeOut());
    fade->setFillMode(fill);
    if (delay > 0) fade->setBeginTime(pf::graphicsNow() + delay);
    return fade;
}

pf::Rect sizedAt(double x, double y, pf::Size size) { return {x, y, size.width, size.height}; }

// `size` centred in `rect`, on whole points.
pf::Rect frameForSizeInsetInRect(pf::Size size, const pf::Rect& rect) {
    return sizedAt(rect.origin.x + std::floor((rect.size.width - size.width) / 2),
                   rect.origin.y + std::floor((rect.size.height - size.height) / 2), size);
}

}  // namespace

KRXRadioNPTransportView::KRXRadioNPTransportView() {
    _titleTextControl = pf::make<GXMarqueeTextControl>();
    _titleTextControl->setAutoScrolls(true);
    _explicit = GXImageControl::imageControl();
    _explicit->setImageAsContents(imageFromPrimaryBundle("QuenbyExpicit", "png"));
    _likeStar = GXImageControl::imageControl();
    _likeStar->setImageAsContents(imageFromPrimaryBundle("RadioLikeStar", "png"));
    _artist = GXTextControl::textControl();
    _album = GXTextControl::textControl();
    addSubview(_titleTextControl);
    addSubview(_explicit);
    addSubview(_likeStar);
    addSubview(_artist);
    addSubview(_album);
    // The control exists only when debug messages are on, so each later use tests it for null.
    if (debugMessagesEnabled()) {
        _debugMessageView = pf::make<GXMarqueeTextControl>();
        _debugMessageView->setAutoScrolls(true);
        addSubview(_debugMessageView);
    }
    _badgeBackgroundImage = imageFromPrimaryBundle("NPPriceBackground", "png");
    // Half the picture on each side is cap: only the line where the halves meet stretches.
    pf::Size badge = pixelSize(_badgeBackgroundImage.get());
    // A picture 41 wide and 21 high gets caps of 20 and 10, leaving one point in the middle to
    // stretch each way.
    pf::EdgeInsets caps{std::floor(badge.height / 2), std::floor(badge.width / 2), std::floor(badge.height / 2),
                        std::floor(badge.width / 2)};
    _albumOfferBackground = pf::make<KRXRadioBadgeBackgroundImageControl>(_badgeBackgroundImage);
    _albumOfferBackground->setCapInsets(caps);
    _albumOfferText = GXTextControl::textControl();
    _priceBackground = pf::make<KRXRadioBadgeBackgroundImageControl>(_badgeBackgroundImage);
    _priceBackground->setCapInsets(caps);
    _priceText = GXTextControl::textControl();
    // Each background goes in before its text so that the text lies on top.
    addSubview(_albumOfferBackground);
    addSubview(_albumOfferText);
    addSubview(_priceBackground);
    addSubview(_priceText);
    _transportBarText = GXTextControl::textControl();
    _stationFollowersTextControl = GXTextControl::textControl();
    _transportBar = pf::make<GXMusicNowPlayingTransportLayer>(1);
    addSubview(_transportBarText);
    addSubview(_stationFollowersTextControl);
    addSubview(_transportBar);

    auto center = pf::NotificationCenter::defaultCenter();
    // The null sender takes skip notices from whoever posts them.
    center->addObserverSelectorNameObject(this, &KRXRadioNPTransportView::_skipAttempted, KRXRadioSkipNotification, nullptr);
    // Called directly as well, because the notification reports only later changes and the
    // speakers may already be in use.
    _configureOlventImage();
    // Only the speaker manager's own announcement: a null sender would take every poster's.
    auto* speakers = KRXMelviraManagerInterface::shared();
    if (const pf::Object* sender = speakers ? speakers->notificationObject() : nullptr)
        center->addObserverSelectorNameObject(this, &KRXRadioNPTransportView::_configureOlventImage,
                                              KRXMelviraSpeakerWasSelectedNotification, sender);

    // These must be set before the call below, which writes the texts with them.
    _primaryAttributes = GXTextAttributesForFontStyle(34, 1, nullptr, 0, 3);
    _secondaryAttributes = GXTextAttributesForFontStyle(27, 1, GXColorSecondaryTextGray(), 0, 3);
    _preOrderAlbumAttributes = GXTextAttributesForFontStyle(12, 0, nullptr, 2, 1);
    _priceAttributes = GXTextAttributesForFontStyle(22, 0, nullptr, 0, 3);
    // There is no track yet: this empties the texts and hides the badges, the explicit mark and
    // the star.
    _radioTrackDidChange();
}

KRXRadioNPTransportView::~KRXRadioNPTransportView() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The timer is not owned here, so it has to be stopped explicitly.
    if (auto timer = _skipLimitFadeTimer.strongRef()) timer->invalidate();
}

// Null when no timer is pending. The temporary strong reference ends with this call, so the
// pointer does not keep the timer alive.
pf::Timer* KRXRadioNPTransportView::skipLimitFadeTimer() const { return _skipLimitFadeTimer.strongRef().get(); }

// The track and station.

void KRXRadioNPTransportView::setRadioTrack(pf::Ref<KRXDataItem> track) {
    auto center = pf::NotificationCenter::defaultCenter();
    // Must come before the assignment, while the field still names the old track. It also keeps a
    // track that is set twice from being observed twice.
    if (_radioTrack) center->removeObserverNameObject(this, kKRXDataItemPropertySetNotification, _radioTrack.get());
    _radioTrack = std::move(track);
    // Decided here when a track is set; _radioTrackDidChange() leaves the bar as it is. With no
    // track the bar shows.
    _transportBar->setHidden(_radioTrack && _radioTrack->valueForProperty(kKRXDataPropertyIsStreaming).boolValue());
    if (_radioTrack)
        center->addObserverSelectorNameObject(this, &KRXRadioNPTransportView::_radioTrackDidChange,
                                              kKRXDataItemPropertySetNotification, _radioTrack.get());
    _radioTrackDidChange();
}

// An empty string means the track's own name. As _radioTrackDidChange() passes empty strings, a
// title given explicitly lasts until the next property notice or track; the artist and album
// behave the same way.
void KRXRadioNPTransportView::setTitle(const std::string& title) {
    _titleTextControl->setTextWithAttributes(title.empty() ? property(_radioTrack.get(), kKRXDataPropertyName) : title,
                                             _primaryAttributes);
}

void KRXRadioNPTransportView::setArtistName(const std::string& artist) {
    _artist->setTextWithAttributes(artist.empty() ? property(_radioTrack.get(), kKRXDataPropertyArtistName) : artist,
                                   _secondaryAttributes);
}

void KRXRadioNPTransportView::setAlbumName(const std::string& album) {
    _album->setTextWithAttributes(album.empty() ? property(_radioTrack.get(), kKRXDataPropertyCollectionName) : album,
                                  _secondaryAttributes);
}

// Runs both as a notification handler and as a direct call, and does not read the notification. It
// rebuilds everything from the current track, which may be null.
void KRXRadioNPTransportView::_radioTrackDidChange(pf::Notification*) {
    setTitle({});
    setArtistName({});
    setAlbumName({});
    const KRXDataItem* track = _radioTrack.get();
    if (_debugMessageView) _debugMessageView->setTextWithAttributes(property(track, kDebugMessageProperty),
                                                                    GXTextAttributesForFontStyle(17, 0, GXColorRed(), 0, 3));
    std::string price = property(track, kKRXDataPropertyFormattedPrice);
    // A price shows only for a buy offer that has a price text; either one alone leaves the badge
    // hidden.
    bool buyable = property(track, kKRXDataPropertyOfferType) == kKRXDataPropertyOfferTypeBuy && !price.empty();
    _priceText->setTextWithAttributes(buyable ? price : std::string(), _priceAttributes);
    // The hidden flags of the two backgrounds are also what layout reads to learn which badges
    // show, so they must be right before the layout requested below.
    _priceBackground->setHidden(!buyable);
    _priceText->setHidden(!buyable);
    // Any type other than 0 counts as an offer. Without one the text is emptied too, so it can't
    // widen the shared badge width.
    bool albumOffer = track && track->valueForProperty(kKRXDataPropertyCollectionOfferType).intValue() != 0;
    _albumOfferText->setTextWithAttributes(albumOffer ? property(track, kKRXDataPropertyCollectionOfferText) : std::string(),
                                           _preOrderAlbumAttributes);
    _albumOfferBackground->setHidden(!albumOffer);
    _albumOfferText->setHidden(!albumOffer);
    _explicit->setHidden(!(track && track->valueForProperty(kKRXDataPropertyContentRating).intValue() >= 1));
    _likeStar->setHidden(!(track && track->valueForProperty(kKRXDataPropertyLiked).intValue() >= 1));
    setNeedsLayout();
}

void KRXRadioNPTransportView::setStation(pf::Ref<KRXDataCollection> station) {
    // May be null: the name then becomes a null string and the followers an empty one, and the
    // accessors and frame helpers below handle both.
    _station = std::move(station);
    _transportBarText->setAttributedString(_attributedStationName());
    _stationFollowersTextControl->setAttributedString(_attributedStationFollowers());
    setNeedsLayout();
}

pf::Ref<pf::AttributedString> KRXRadioNPTransportView::_attributedStationName() const {
    if (!_station) return nullptr;
    return attributedStationNameWithBaseAttributesSuffixAttributes(*_station, GXTextAttributesForFontStyle(19, 2, nullptr, 0, 3),
                                                                   GXTextAttributesForFontStyle(19, 0, GXColorGray68(), 0, 3));
}

pf::Ref<pf::AttributedString> KRXRadioNPTransportView::_attributedStationFollowers() const {
    // A station without a follower text gives an empty string, which makes
    // _stationFollowersFrame() take no space.
    std::string followers = _station ? stationFollowersStringValue(*_station).value_or(std::string()) : std::string();
    return pf::AttributedString::withString(followers, GXTextAttributesForFontStyle(17, 0, GXColorGray68(), 0, 3));
}

std::string KRXRadioNPTransportView::stationName() const {
    // Reads the name back from the control, so it matches what is displayed; empty when no station
    // is set.
    auto* name = _transportBarText->attributedString();
    return name ? name->string() : std::string();
}

void KRXRadioNPTransportView::_configureOlventImage(pf::Notification*) {
    auto* speakers = KRXMelviraManagerInterface::shared();
    bool elsewhere = speakers && speakers->isActivelyUsingAlternateSpeakers();
    // The picture exists only while other speakers are in use. Testing both conditions makes a
    // repeated notice do nothing.
    if (elsewhere && !_olventImage) {
        _olventImage = GXImageControl::imageControl();
        _olventImage->setImageAsContents(imageFromPrimaryBundle("NowPlayingOlvent", "png"));
        addSubview(_olventImage);
        setNeedsLayout();
    } else if (!elsewhere && _olventImage) {
        _olventImage->removeFromSuperview();
        // Cleared as well as removed, because the station name's width and the lines under the
        // message depend on whether this is null.
        _olventImage = nullptr;
        setNeedsLayout();
    }
}

// Skip messages.

void KRXRadioNPTransportView::_skipAttempted(pf::Notification* notification) {
    // An outcome that has no text leaves the display alone, including a message already showing.
    std::string text = skipMessage(notification->userInfo());
    if (!text.empty()) _displaySkipLimitNotificationText(text);
}

// The one list of what a message covers. The fade out, the fade in and the reset all use it, so a
// line hidden by one is restored by the others. It is built anew each time because the speaker
// picture comes and goes.
std::vector<GXControl*> KRXRadioNPTransportView::_linesUnderSkipMessage() const {
    std::vector<GXControl*> lines{_transportBar.get(), _transportBarText.get(), _stationFollowersTextControl.get()};
    if (_olventImage) lines.push_back(_olventImage.get());
    return lines;
}

void KRXRadioNPTransportView::_startSkipLimitFadeTimer(double seconds) {
    // Stops the pending wait first, so at most one timer can end the message.
    if (auto timer = _skipLimitFadeTimer.strongRef()) timer->invalidate();
    pf::Weak<KRXRadioNPTransportView> weak(this);
    // The block holds the view weakly, so a waiting timer does not keep it alive.
    _skipLimitFadeTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weak](pf::Timer* timer) {
        if (auto view = weak.strongRef()) view->_skipLimitFadeTimerFired(timer);
    });
}

void KRXRadioNPTransportView::_displaySkipLimitNotificationText(const std::string& text) {
    pf::Value attributes = GXShadowlessTextAttributesForFontStyle(19, 1, nullptr, 2, 1);
    // A message is already up, so its text is swapped without new fades. If the second skip comes
    // at 3 s, the message leaves at 3 + 5 = 8 s instead of 5.6 s.
    if (_skipLimitTextControl) {
        // While the message fades out no timer runs: the new text goes with the fade.
        _skipLimitTextControl->setTextWithAttributes(text, attributes);
        setNeedsLayout();
        if (_skipLimitFadeTimer.strongRef()) _startSkipLimitFadeTimer(kReplacedMessageSeconds);
        return;
    }
    _skipLimitTextControl = GXTextControl::textControl();
    _skipLimitTextControl->setTextWithAttributes(text, attributes);
    addSubview(_skipLimitTextControl);
    setNeedsLayout();
    for (GXControl* line : _linesUnderSkipMessage()) {
        line->layer()->addAnimationForKey(opacityFade(1, 0, false, 0, pf::FillMode::Forwards), kFadeOutKey);
        // The alpha is what keeps the line hidden after its animation is gone.
        line->setAlpha(0);
    }
    // Waits until the lines have faded out. They take 0 to 0.3 s and the message 0.3 to 0.6 s, so
    // of the first 5.6 s it is fully visible for about 5.
    _skipLimitTextControl->layer()->addAnimationForKey(opacityFade(0, 1, true, kFadeDuration, pf::FillMode::Backwards), kFadeInKey);
    _startSkipLimitFadeTimer(kFirstMessageSeconds);
}

void KRXRadioNPTransportView::_skipLimitFadeTimerFired(pf::Timer*) {
    // Cleared before the fade starts: _displaySkipLimitNotificationText() takes a live timer as
    // the sign that the message is not yet leaving.
    _skipLimitFadeTimer = nullptr;
    if (!_skipLimitTextControl) return;
    auto fadeOut = opacityFade(1, 0, false, 0, pf::FillMode::Both);
    // The end of this fade removes this message only: after a deactivation a later skip has a
    // control of its own.
    pf::Weak<KRXRadioNPTransportView> weak(this);
    pf::Weak<GXTextControl> fading(_skipLimitTextControl);
    fadeOut->setDelegate(pf::IRef<pf::AnimationDelegate>(GXInvocationAnimationDelegate::delegateWithEndInvocation(
        [weak, fading](pf::Animation& animation, bool finished) {
            auto view = weak.strongRef();
            if (view && view->_skipLimitTextControl && view->_skipLimitTextControl == fading.strongRef())
                view->_fadeOutAnimationCompleted(animation, finished);
        })));
    _skipLimitTextControl->layer()->addAnimationForKey(fadeOut, kFadeOutKey);
    // Keeps the message invisible between the end of the fade and its removal.
    _skipLimitTextControl->setAlpha(0);
    for (GXControl* line : _linesUnderSkipMessage()) {
        // The lines return after the same 0.3 s delay, when the message has gone, so the two never
        // overlap.
        line->layer()->addAnimationForKey(opacityFade(0, 1, true, kFadeDuration, pf::FillMode::Backwards), kFadeInKey);
        line->setAlpha(1);
    }
}

// Ignores whether the fade finished or was cut short; the control goes either way.
void KRXRadioNPTransportView::_fadeOutAnimationCompleted(pf::Animation&, bool) {
    if (_skipLimitTextControl) _skipLimitTextControl->removeFromSuperview();
    _skipLimitTextControl = nullptr;
}

void KRXRadioNPTransportView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Restores the lines at once. Both animations are removed because either may be running, and
    // the alpha is 0 while a message shows.
    for (GXControl* line : _linesUnderSkipMessage()) {
        line->layer()->removeAnimationForKey(kFadeInKey);
        line->layer()->removeAnimationForKey(kFadeOutKey);
        line->setAlpha(1);
    }
    // Removed without a fade. The end of a fade already running then finds no matching control and
    // does nothing.
    if (_skipLimitTextControl) _skipLimitTextControl->removeFromSuperview();
    _skipLimitTextControl = nullptr;
    if (auto timer = _skipLimitFadeTimer.strongRef()) timer->invalidate();
    _skipLimitFadeTimer = nullptr;
}

// Layout: y grows away from the progress bar at the bottom.

bool KRXRadioNPTransportView::_priceBadgeShows() const { return !_priceBackground->isHidden(); }
bool KRXRadioNPTransportView::_albumOfferBadgeShows() const { return !_albumOfferBackground->isHidden(); }

// The foot of the whole layout: full width at y 0, with the other rows stacked above it.
pf::Rect KRXRadioNPTransportView::_transportBarFrame() const { return {0, 0, bounds().size.width, height720(24)}; }

pf::Rect KRXRadioNPTransportView::_stationFollowersFrame() const {
    auto* text = _stationFollowersTextControl->attributedString();
    // The empty rectangle tells the callers there is no follower line; they test its height.
    if (!text || text->string().empty()) return {};
    return sizedAt(0, maxY(_transportBarFrame()) + height1080(1),
                   _stationFollowersTextControl->sizeThatFits({bounds().size.width, height1080(20)}));
}

pf::Rect KRXRadioNPTransportView::_stationNameFrame() const {
    pf::Rect followers = _stationFollowersFrame();
    // Sits on the follower line if there is one, otherwise directly on the bar.
    double y = followers.size.height > 0 ? maxY(followers) : maxY(_transportBarFrame());
    // Leaves room for the speaker picture, which stands at the right edge of the same row.
    double width = bounds().size.width - (_olventImage ? pixelSize(_olventImage->image()).width : 0);
    return sizedAt(-width1080(1), y, _transportBarText->sizeThatFits({width, bounds().size.height}));
}

pf::Size KRXRadioNPTransportView::_maxSubtitleSize() const {
    double width = bounds().size.width;
    // Artist and album give way only when both badges show, since the second badge hangs down
    // beside them. A width of 600 with a badge of 100 and a gap of 8 leaves 492.
    if (_priceBadgeShows() && _albumOfferBadgeShows()) width -= _badgeWidth() + width1080(8);
    return {width, bounds().size.height};
}

pf::Rect KRXRadioNPTransportView::_albumFrame() const {
    bool followers = _stationFollowersFrame().size.height > 0;
    // The gap is larger without followers, which makes up for part of the missing line.
    return sizedAt(0, maxY(_stationNameFrame()) + height1080(followers ? 20 : 31), _album->sizeThatFits(_maxSubtitleSize()));
}

pf::Rect KRXRadioNPTransportView::_artistFrame() const {
    // Overlaps the album's frame slightly to bring the two lines closer together.
    return sizedAt(0, maxY(_albumFrame()) - height1080(2), _artist->sizeThatFits(_maxSubtitleSize()));
}

pf::Rect KRXRadioNPTransportView::_titleFrame() const {
    double width = bounds().size.width;
    // One badge width is enough for two badges, as they are stacked and equally wide.
    if (_priceBadgeShows() || _albumOfferBadgeShows()) width -= _badgeWidth() + width1080(8);
    // Room for the explicit mark is reserved here because _explicitBadgeFrame() puts it after the
    // end of the title.
    if (!_explicit->isHidden()) width -= pixelSize(_explicit->image()).width + width1080(8);
    return sizedAt(0, maxY(_artistFrame()), _titleTextControl->sizeThatFits({width, bounds().size.height}));
}

pf::Rect KRXRadioNPTransportView::_likeStarFrame() const {
    pf::Size star = pixelSize(_likeStar->image());
    pf::Rect title = _titleFrame();
    // Lies left of x 0, outside the bounds, so showing or hiding the star does not shift the
    // title.
    return sizedAt(-width1080(8) - star.width, title.origin.y + std::floor((title.size.height - star.height) / 2), star);
}

pf::Rect KRXRadioNPTransportView::_explicitBadgeFrame() const {
    pf::Rect title = _titleFrame();
    // Follows the measured title, so a short title keeps the mark close to its last letter.
    return sizedAt(maxX(title) + width1080(8), title.origin.y + height1080(12), pixelSize(_explicit->image()));
}

pf::Rect KRXRadioNPTransportView::_olventImageFrame() const {
    if (!_olventImage) return {};
    pf::Size size = pixelSize(_olventImage->image());
    return sizedAt(bounds().size.width - size.width, maxY(_transportBarFrame()), size);
}

// Needs a message control, which layoutSubcontrols() checks before the call. The room runs from
// the foot of the bar to 30 below the album: an album at 130 leaves 100, and a text 40 high is
// centred at y 30.
pf::Rect KRXRadioNPTransportView::_skipLimitTextFrame() const {
    pf::Rect bar = _transportBarFrame();
    double room = _albumFrame().origin.y - bar.origin.y - height1080(30);
    pf::Size text = _skipLimitTextControl->sizeThatFits({bar.size.width, room});
    return {bar.origin.x, bar.origin.y + std::floor((room - text.height) / 2), bar.size.width, text.height};
}

pf::Rect KRXRadioNPTransportView::_debugMessageFrame() const {
    double bottom = maxY(_stationNameFrame());
    // Fills the gap between the station name and the album, and so moves nothing else.
    return {0, bottom, bounds().size.width, _albumFrame().origin.y - bottom};
}

double KRXRadioNPTransportView::_badgeHeight() const { return pixelSize(_badgeBackgroundImage.get()).height; }

pf::Size KRXRadioNPTransportView::_maxBadgeTextSize() const {
    // The widest badge is half the view; the text gets what remains after an inset on both sides.
    return {std::floor(bounds().size.width / 2) - 2 * width1080(12), _badgeHeight() - 2 * height1080(4)};
}

double KRXRadioNPTransportView::_badgeWidth() const {
    double minimum = pixelSize(_badgeBackgroundImage.get()).width;
    double maximum = std::floor(bounds().size.width / 2);
    double inset = width1080(12);
    pf::Size textMax = _maxBadgeTextSize();
    double price = _priceText->sizeThatFits(textMax).width;
    double offer = _albumOfferText->renderedSizeWithMaxSizeMaxLinesMinWidth(textMax, 2, minimum - 2 * inset).width;
    // Both badges take the wider text's width. With a picture 60 wide, a view of 600 and insets of
    // 12, texts of 40 and 80 give 80 + 24 = 104, and a text of 290 is held to 300. The picture's
    // own width is applied last, so it wins even over the half-view limit.
    return std::max(minimum, std::min(maximum, std::max(price, offer) + 2 * inset));
}

pf::Rect KRXRadioNPTransportView::_firstOfferBadgeBackgroundFrame() const {
    pf::Rect title = _titleFrame();
    double width = _badgeWidth();
    double height = _badgeHeight();
    // Right-aligned and centred on the title's height.
    return {bounds().size.width - width, title.origin.y + std::floor((title.size.height - height) / 2), width, height};
}

pf::Rect KRXRadioNPTransportView::_secondOfferBadgeBackgroundFrame() const {
    pf::Rect first = _firstOfferBadgeBackgroundFrame();
    // Subtracting moves it down, towards the bar, so it stands below the first badge.
    first.origin.y -= first.size.height + height1080(11);
    return first;
}

void KRXRadioNPTransportView::layoutSubcontrols() {
    // Without a size there is nothing to fit the texts to; the frames stay as they were.
    if (bounds().size.width <= 0 || bounds().size.height <= 0) return;
    _transportBar->setFrame(_transportBarFrame());
    _stationFollowersTextControl->setFrame(_stationFollowersFrame());
    _transportBarText->setFrame(_stationNameFrame());
    _album->setFrame(_albumFrame());
    _artist->setFrame(_artistFrame());
    _titleTextControl->setFrame(_titleFrame());
    _likeStar->setFrame(_likeStarFrame());
    _explicit->setFrame(_explicitBadgeFrame());
    if (_olventImage) _olventImage->setFrame(_olventImageFrame());
    if (_skipLimitTextControl) _skipLimitTextControl->setFrame(_skipLimitTextFrame());
    if (_debugMessageView) _debugMessageView->setFrame(_debugMessageFrame());
    pf::Rect price = _firstOfferBadgeBackgroundFrame();
    // An album offer without a price takes the first place beside the title instead of leaving a
    // hole there.
    pf::Rect offer = _priceBadgeShows() ? _secondOfferBadgeBackgroundFrame() : price;
    _priceBackground->setFrame(price);
    _albumOfferBackground->setFrame(offer);
    pf::Size textMax = _maxBadgeTextSize();
    _priceText->setFrame(frameForSizeInsetInRect(_priceText->sizeThatFits(textMax), price));
    // The same minimum that _badgeWidth() measures with; the two must agree for the text to fit
    // its badge.
    double minimumText = pixelSize(_badgeBackgroundImage.get()).width - 2 * width1080(12);
    _albumOfferText->setFrame(
        frameForSizeInsetInRect(_albumOfferText->renderedSizeWithMaxSizeMaxLinesMinWidth(textMax, 2, minimumText), offer));
}
