/*
 * Declares a column control that owns one child control per piece of metadata: a scrolling text
 * for the title, plain texts for the other lines and an image for the rating. Callers fill the
 * column through the setters, or reach a child directly through its accessor. Activation, layout
 * and the accessibility label are overridden here.
 */
#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

// Forward declarations are enough for the pointers below; code that calls through an accessor has
// to include the child's own header.
class GXImageControl;
class GXMarqueeTextControl;
class GXTextControl;

// The metadata column of music detail screens: a song title that scrolls when too long, artist,
// album, track information, duration, release date, price and rating badge, stacked at fixed
// proportions of the height.
class GXDetailedMusicMetadataControl : public GXControl {
public:
    GXDetailedMusicMetadataControl();

    // The text setters take references, so a line can be emptied but not passed as null.
    void setSongTitle(const std::string& title);
    void setSongArtist(const std::string& artist);
    void setAlbumTitle(const std::string& album);
    void setTrackInfo(const std::string& info);
    void setDuration(const std::string& duration);
    void setReleaseDate(const std::string& date);
    void setPrice(const std::string& price);
    // Null removes the badge.
    void setRating(const std::string* rating);
    bool scrollingAllowed() const { return _scrollingAllowed; }
    void setScrollingAllowed(bool allowed);

    // The accessors lend plain pointers; the control's own references keep the children alive.
    GXMarqueeTextControl* songTitle() const { return _songTitle.get(); }
    GXTextControl* songArtist() const { return _songArtist.get(); }
    GXTextControl* albumTitle() const { return _albumTitle.get(); }
    GXTextControl* trackInfo() const { return _trackInfo.get(); }
    GXTextControl* duration() const { return _duration.get(); }
    GXTextControl* releaseDate() const { return _releaseDate.get(); }
    GXTextControl* price() const { return _price.get(); }
    GXImageControl* ratingImage() const { return _ratingImage.get(); }

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    std::string accessibilityLabel() const override;

protected:
    ~GXDetailedMusicMetadataControl() override;

private:
    pf::Ref<GXMarqueeTextControl> _songTitle;
    pf::Ref<GXTextControl> _songArtist;
    pf::Ref<GXTextControl> _albumTitle;
    pf::Ref<GXTextControl> _trackInfo;
    pf::Ref<GXTextControl> _duration;
    pf::Ref<GXTextControl> _releaseDate;
    pf::Ref<GXTextControl> _price;
    pf::Ref<GXImageControl> _ratingImage;
    // Scrolling is allowed until a caller turns it off.
    bool _scrollingAllowed = true;
};
