#pragma once

#include "ui/core/foundation/GXPhotoPlayerOptions.h"
#include "ui/lists/GXMenuView.h"

#include <optional>
#include <string>

class GXImageControl;
class GXMediaPlayer;
class GXPhotoMediaCollection;
class MROstrelLayer;
namespace pf {
class Animation;
class Notification;
}  // namespace pf

// A menu (list at the right) over a live slideshow of a photo collection, behind a gradient, so
// that the slideshow settings screen shows a change of theme, transition or time per slide at
// once. While the view is active a photo player plays the collection; a theme change passes
// through black:
//
//   idle --switchToThemeKey--> [wait for the running slide transition] --> fading to black (0.25 s)
//        --> theme set, show restarted --> fading back (0.25 s) --> idle (then the one request
//        that came meanwhile, if any)
//
// Every setting lives in the player's options, which are always replaced by a changed copy.
// Settings made while there is no player are kept and written into the next player's options.
class GXOstrelMenuView : public GXMenuView {
public:
    explicit GXOstrelMenuView(pf::Ref<GXPhotoMediaCollection> collection);
    static pf::Ref<GXOstrelMenuView> initWithMediaCollection(pf::Ref<GXPhotoMediaCollection> collection);

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

    void playSlideshow();
    void stopSlideshow();
    void toggleSlideshowPlayback();
    void setMuted(bool muted);

    // YES when the theme is taken now (or stored, with no show running); NO when a switch is
    // under way: the key is then applied after it, replacing any earlier waiting one.
    bool switchToThemeKey(const std::string& themeKey);
    std::string currentTheme() const;
    // An empty name is ignored.
    void switchToTransition(const std::string& transition);
    std::string currentTransitions() const;
    void setMusicServerIDPlaylistIDPlaylistRef(const pf::Value& serverID, const pf::Value& playlistID,
                                               const pf::Value& playlistRef);
    pf::Value musicServerID() const;
    pf::Value playlistID() const;
    void setTimePerSlide(double seconds);
    bool loopPhotos() const { return _loopPhotos; }
    void setLoopPhotos(bool loop);
    // The owning screen changed the rows.
    void switchToNewMenu();

    GXMediaPlayer* slideshowPhotoPlayer() const { return _slideshowPhotoPlayer.get(); }
    GXControl* slideshowPreview() const { return _slideshowPreview.get(); }
    GXImageControl* listBackgroundControl() const { return _listBackgroundControl.get(); }
    GXControl* fadeThroughBlackShroudControl() const { return _fadeThroughBlackShroudControl.get(); }
    bool themeSwitchInFlight() const { return _themeSwitchInFlight; }

protected:
    ~GXOstrelMenuView() override;

private:
    pf::Value _options() const;
    void _setOption(const std::string& key, pf::Value value);
    MROstrelLayer* _rendererLayer() const;
    void _setPlayerState(int32_t state);

    void _insertSlideshowPreview();
    void _removeSlideshowPreview();
    void _rebuildSlideshowPreview();
    void _playerVisualsChanged(pf::Notification* notification);

    void _prepareToBeginTransitionToNewTheme();
    void _ostrelLayerTransitionIsFinished();
    void _beginTransitionToNewTheme();
    void _fadeOutAnimationCompleted(pf::Animation& animation, bool finished);
    void _finishTransitionToNewTheme();
    void _fadeInAnimationCompleted(pf::Animation& animation, bool finished);
    void _fadeShroud(double from, double to, void (GXOstrelMenuView::*completion)(pf::Animation&, bool));
    void _endThemeSwitch();

    pf::Ref<GXMediaPlayer> _slideshowPhotoPlayer;
    pf::Ref<GXImageControl> _listBackgroundControl;
    pf::Ref<GXControl> _slideshowPreview;
    pf::Ref<GXPhotoMediaCollection> _collection;
    std::optional<std::string> _nextSlideshowThemeKey;
    std::optional<std::string> _newlyRequestedThemeKey;
    pf::Ref<GXControl> _fadeThroughBlackShroudControl;
    bool _themeSwitchInFlight = false;
    bool _playerVisualsChangedDuringSwitch = false;
    bool _fadeThroughBlackControlNeedsLayout = false;
    bool _loopPhotos = false;
    // The settings made while no player exists, for the next one.
    pf::Value _optionsForNextPlayer;
};
