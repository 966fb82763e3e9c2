/*
 * Declares the view that presents the playing radio track and also serves as data source and UI
 * delegate for a carousel of posters. Its owner hands it the history list, a selected index and
 * the player; a carousel then asks it for a count, for posters and for the place of each one. A
 * second carousel borrows the same layout methods while the screen changes to or from the history
 * strip, which is why they receive the carousel and context as arguments. The class is reference
 * counted and holds its player weakly.
 */
#pragma once

#include "platform/base/Date.h"
#include "radio/screens/KRXRadioNPHistoryEvent.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <optional>
#include <vector>

class GXImageControl;
class GXMediaPlayer;
class GXPosterControl;
class GXTextControl;
class GXWaitSpinnerControl;
class KRXCarouselView;
class KRXDataItem;
class KRXFadeLayer;
class KRXRadioNPTransportView;
namespace pf {
class Animation;
class Notification;
class Timer;
}  // namespace pf

// The radio's playing track: its artwork large on the right, the tracks before it as a dimmed
// row of posters on the left, the transport, a loading spinner and, when the history strip can
// be opened, a down arrow with a hint shown once. It takes no presses; the now-playing view feeds
// it the history list and the player.
class KRXRadioNPTrackView final : public GXControl,
                                  public KRXCarouselViewDataSource,
                                  public KRXCarouselViewUIDelegate {
public:
    using Items = std::vector<pf::Ref<KRXDataItem>>;

    KRXRadioNPTrackView();

    // The player is held by a weak reference, so the pointer is null when none was set or when the
    // player has gone.
    GXMediaPlayer* player() const;
    void setPlayer(const pf::Ref<GXMediaPlayer>& player);
    // Hands out the view's own vector, not a copy. A caller that needs the list to stay as it is
    // takes a copy, as the transitioning controller does for its morph.
    const Items& historyItems() const { return _historyItems; }
    void setHistory(const Items& items, KRXRadioNPHistoryEvent event);
    // Starts at 0 even though the list starts empty, so compare it with the size of historyItems()
    // before using it as an index.
    uint32_t selectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(uint32_t index);

    // The pointers returned here are borrowed: the view keeps the owning references. The
    // transitioning controller reads the selected index and the UI delegate through this one.
    KRXCarouselView* carousel() const { return _carousel.get(); }
    GXPosterControl* currentPlayingAssetArtwork() const { return _currentPlayingAssetArtwork.get(); }
    GXPosterControl* previousPlayingAssetArtwork() const { return _previousPlayingAssetArtwork.get(); }
    GXPosterControl* loadingAssetArtworkPoster() const { return _loadingAssetArtworkPoster.get(); }
    const std::vector<pf::Point>& positions() const { return _positions; }
    KRXCarouselViewRange rangeOfFocusablePositions() const { return _rangeOfFocusablePositions; }
    KRXFadeLayer* leftFade() const { return _leftFade.get(); }
    KRXRadioNPTransportView* transportView() const { return _transportView.get(); }
    GXTextControl* downInstructionsView() const { return _downInstructionsView.get(); }
    GXImageControl* downArrow() const { return _downArrow.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    pf::Timer* spinnerTimer() const { return _spinnerTimer.get(); }
    double posterWidth() const { return _posterWidth; }
    double posterHeight() const { return _posterHeight; }
    double posterDisplayedWidth() const { return _posterDisplayedWidth; }
    double posterDisplayedHeight() const { return _posterDisplayedHeight; }
    pf::Rect _artworkPosterFrame() const;
    bool _canSwitchToHistoryView() const;

    // GXControl.
    bool gxEventAction(GXEvent& event) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void controlWasFocused() override;
    void controlWasUnfocused() override;
    void windowMaxBoundsChanged() override;
    void layoutSubcontrols() override;
    pf::Value valueForKey(const std::string& key) const override;
    void setValueForKey(const pf::Value& value, const std::string& key) override;
    bool isAccessibilityElement() const override { return true; }
    bool accessibilityOutputsRange() const override { return false; }
    bool accessibilityOutputsRangeForChildren() const override { return false; }
    float accessibilityDelayForScreenContent() const override;
    std::string accessibilityScreenContent() const override;

    // The carousel's data source and UI delegate; the transition's carousel uses them too.
    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    // The transition compares this result with the history strip's. It lines the two layouts up on
    // rangeOfFocusablePositions.location and uses numberOfPositions to tell which places exist.
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the track view lies flat on the screen.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    // The resting centre, transform and alpha must be set on the item itself before returning. The
    // transition ignores the returned animation and reads those three values straight back from
    // the item.
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

protected:
    // Protected, so the view can't be deleted directly or put on the stack; releasing the last
    // reference destroys it.
    ~KRXRadioNPTrackView() override;

private:
    void _updateCachedArtworkAndMetrics();
    bool _isCurrentItemStreaming() const;
    void _showSpinner(bool show);
    void _setSpinnerTimer(pf::Ref<pf::Timer> timer);
    void _startSpinnerTimer();
    void _updateTrackInfo();
    void _updateElapsedTime();
    void _updateArtworkAndStorePrevious(bool animate);
    void _scheduleLoadNextArtwork();
    void _loadNextArtwork();
    void _displayPressDownInstructions(bool show);
    void _fadeOutAnimationCompleted(pf::Animation& animation, bool finished);
    void _itemDidChange(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    void _playbackProgressChanged(pf::Notification* notification);
    void _setArtworkURL(const std::string& url);
    bool _spinnerShown() const;

    // Weak, so showing a track does not keep its player alive.
    pf::Weak<GXMediaPlayer> _player;
    pf::Ref<KRXCarouselView> _carousel;
    pf::Ref<GXPosterControl> _currentPlayingAssetArtwork;
    pf::Ref<GXPosterControl> _previousPlayingAssetArtwork;
    pf::Ref<GXPosterControl> _loadingAssetArtworkPoster;
    uint32_t _selectedIndex = 0;
    std::vector<pf::Point> _positions;
    KRXCarouselViewRange _rangeOfFocusablePositions;
    pf::Ref<KRXFadeLayer> _leftFade;
    pf::Ref<KRXRadioNPTransportView> _transportView;
    pf::Ref<GXTextControl> _downInstructionsView;
    pf::Ref<GXImageControl> _downArrow;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    // Both timers are owning references: a timer object stays here until its field is reset, even
    // if it has already fired.
    pf::Ref<pf::Timer> _spinnerTimer;
    pf::Ref<pf::Timer> _loadNextArtworkTimer;
    Items _historyItems;
    // The four sizes are zero until the artwork metrics have been worked out, so don't divide by
    // them before that.
    double _posterWidth = 0;
    double _posterHeight = 0;
    double _posterDisplayedWidth = 0;
    double _posterDisplayedHeight = 0;
    // On the monotonic clock: when the screen reader last began to re-read this view.
    mutable std::optional<double> _axPressAndHoldTimeStamp;
};
