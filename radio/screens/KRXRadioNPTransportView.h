/*
 * Declares a control that takes a station and a radio track, with optional texts for title, artist
 * and album, and keeps a counted reference to the subcontrols that display them. Accessors lend
 * these parts out as raw pointers and leave ownership with the view. The geometry is split into
 * const methods that return one rectangle, size or length, so a place can be worked out without
 * changing the view. Handlers for notifications, the timer and the fade animation are private.
 */
#pragma once

#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

// Forward declarations are enough because the header only holds these types through pointers,
// references, Ref and Weak. An inline body that used one of their members would need the full
// header.
class GXImageControl;
class GXMarqueeTextControl;
class GXMusicNowPlayingTransportLayer;
class GXTextControl;
class KRXDataCollection;
class KRXDataItem;
class KRXImage;
class KRXRadioBadgeBackgroundImageControl;
namespace pf {
class Animation;
class AttributedString;
class Notification;
class Timer;
}  // namespace pf

// The block under the radio's big artwork: the title with a like star before it and an explicit
// badge after it, artist and album, up to two price badges, the station's name and followers, the
// progress bar and, while other speakers play, their picture. For a few seconds after a skip (or
// a refused one) a message about the skips left takes the place of the bar and station lines.
class KRXRadioNPTransportView final : public GXControl {
public:
    KRXRadioNPTransportView();

    // The pointer is borrowed: the view's own Ref keeps the station alive. A caller that needs it
    // beyond the next setStation or the view's lifetime must hold a reference of its own.
    KRXDataCollection* station() const { return _station.get(); }
    void setStation(pf::Ref<KRXDataCollection> station);
    KRXDataItem* radioTrack() const { return _radioTrack.get(); }
    void setRadioTrack(pf::Ref<KRXDataItem> track);
    std::string stationName() const;

    // An empty text falls back to the track's own name, artist or album.
    void setTitle(const std::string& title);
    void setArtistName(const std::string& artist);
    void setAlbumName(const std::string& album);

    GXMusicNowPlayingTransportLayer* transportBar() const { return _transportBar.get(); }
    GXMarqueeTextControl* titleTextControl() const { return _titleTextControl.get(); }
    GXImageControl* explicitBadge() const { return _explicit.get(); }
    GXImageControl* likeStar() const { return _likeStar.get(); }
    GXTextControl* artist() const { return _artist.get(); }
    GXTextControl* album() const { return _album.get(); }
    GXMarqueeTextControl* debugMessageView() const { return _debugMessageView.get(); }
    KRXImage* badgeBackgroundImage() const { return _badgeBackgroundImage.get(); }
    KRXRadioBadgeBackgroundImageControl* albumOfferBackground() const { return _albumOfferBackground.get(); }
    KRXRadioBadgeBackgroundImageControl* priceBackground() const { return _priceBackground.get(); }
    GXTextControl* albumOfferText() const { return _albumOfferText.get(); }
    GXTextControl* priceText() const { return _priceText.get(); }
    GXTextControl* skipLimitTextControl() const { return _skipLimitTextControl.get(); }
    // Not inline like its neighbours, since the field is a Weak and has to be resolved to a live
    // timer first. Expect null once the timer is gone.
    pf::Timer* skipLimitFadeTimer() const;
    GXTextControl* transportBarText() const { return _transportBarText.get(); }
    GXTextControl* stationFollowersTextControl() const { return _stationFollowersTextControl.get(); }
    GXImageControl* olventImage() const { return _olventImage.get(); }

    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

protected:
    // Protected, so outside code cannot delete the view directly or put it on the stack; its
    // lifetime runs through reference counting.
    ~KRXRadioNPTransportView() override;

private:
    // The default argument lets one method serve as notification handler and as a plain call, so
    // the body must cope with a null notification.
    void _radioTrackDidChange(pf::Notification* notification = nullptr);
    pf::Ref<pf::AttributedString> _attributedStationName() const;
    pf::Ref<pf::AttributedString> _attributedStationFollowers() const;
    void _skipAttempted(pf::Notification* notification);
    void _displaySkipLimitNotificationText(const std::string& text);
    void _startSkipLimitFadeTimer(double seconds);
    void _skipLimitFadeTimerFired(pf::Timer* timer);
    void _fadeOutAnimationCompleted(pf::Animation& animation, bool finished);
    void _configureOlventImage(pf::Notification* notification = nullptr);
    // The pointers in the list are borrowed from the fields below and carry no ownership.
    std::vector<GXControl*> _linesUnderSkipMessage() const;

    pf::Rect _transportBarFrame() const;
    pf::Rect _stationFollowersFrame() const;
    pf::Rect _stationNameFrame() const;
    pf::Rect _albumFrame() const;
    pf::Rect _artistFrame() const;
    pf::Rect _titleFrame() const;
    pf::Rect _likeStarFrame() const;
    pf::Rect _explicitBadgeFrame() const;
    pf::Rect _olventImageFrame() const;
    pf::Rect _skipLimitTextFrame() const;
    pf::Rect _debugMessageFrame() const;
    pf::Size _maxSubtitleSize() const;
    double _badgeWidth() const;
    double _badgeHeight() const;
    pf::Size _maxBadgeTextSize() const;
    // Frames are named by position, first and second, while the badge fields are named by content,
    // album offer and price. Code that lays them out has to map one to the other.
    pf::Rect _firstOfferBadgeBackgroundFrame() const;
    pf::Rect _secondOfferBadgeBackgroundFrame() const;
    bool _priceBadgeShows() const;
    bool _albumOfferBadgeShows() const;

    pf::Ref<KRXDataCollection> _station;
    pf::Ref<KRXDataItem> _radioTrack;
    pf::Ref<GXMusicNowPlayingTransportLayer> _transportBar;
    pf::Ref<GXMarqueeTextControl> _titleTextControl;
    pf::Ref<GXImageControl> _explicit;
    pf::Ref<GXImageControl> _likeStar;
    pf::Ref<GXTextControl> _artist;
    pf::Ref<GXTextControl> _album;
    pf::Ref<GXMarqueeTextControl> _debugMessageView;
    pf::Ref<KRXImage> _badgeBackgroundImage;
    pf::Ref<KRXRadioBadgeBackgroundImageControl> _albumOfferBackground;
    pf::Ref<KRXRadioBadgeBackgroundImageControl> _priceBackground;
    pf::Ref<GXTextControl> _albumOfferText;
    pf::Ref<GXTextControl> _priceText;
    pf::Ref<GXTextControl> _skipLimitTextControl;
    // Does not keep the timer alive, unlike the Ref fields around it, so a held value has to be
    // tested before use.
    pf::Weak<pf::Timer> _skipLimitFadeTimer;
    pf::Ref<GXTextControl> _transportBarText;
    pf::Ref<GXTextControl> _stationFollowersTextControl;
    pf::Ref<GXImageControl> _olventImage;
    pf::Value _primaryAttributes;
    pf::Value _secondaryAttributes;
    pf::Value _preOrderAlbumAttributes;
    pf::Value _priceAttributes;
};
