#pragma once

#include "media/playback-ui/GXFullScreenPhotoController.h"
#include "ui/controllers/GXController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GXCursorControl;
class GXDateSkeletonFormatter;
class GXGridControl;
class GXMediaAsset;
class GXMediaPlayer;
class GXPhotoBrowserBannerButton;
class GXPhotoBrowserHeaderControl;
class GXPhotoMediaAsset;
class GXPhotoMediaCollection;
class GXProvider;
class GXScrollControl;
class GXTextControl;
class GXWaitSpinnerControl;
class KRXDataItem;
class KRXImage;
namespace pf {
class Notification;
class Timer;
}  // namespace pf

// The photos (or photo collections) of any provider as a grid of thumbnails under a header. Select
// opens a photo full screen or a collection in a browser of its own; Play starts a slideshow (or
// presents a movie). With a selection block set it is a chooser: the chosen photo or collection
// goes to the block instead. The grid follows what was looked at full screen or in a slideshow.
// Main thread.
class GXPhotoBrowserController : public GXController, public GXFullScreenPhotoControllerDelegate {
public:
    enum Style : int32_t { StyleAlbum = 0, StyleEvents = 1, StyleFaces = 2 };
    using CollectionBlock = std::function<void(const pf::Ref<GXPhotoMediaCollection>&)>;
    using PhotoBlock = std::function<void(const pf::Ref<GXPhotoMediaAsset>&)>;
    using UpdateButtonsBlock = std::function<void(GXPhotoBrowserController&)>;

    GXPhotoBrowserController(pf::IRef<GXProvider> provider, int32_t style = StyleAlbum);
    static pf::Ref<GXPhotoBrowserController> controllerForProvider(pf::IRef<GXProvider> provider);
    static pf::Ref<GXPhotoBrowserController> controllerForProviderStyle(pf::IRef<GXProvider> provider, int32_t style);

    const pf::IRef<GXProvider>& provider() const { return _provider; }
    void setProvider(pf::IRef<GXProvider> provider);
    int32_t style() const { return _style; }
    void setStyle(int32_t style);

    // Forwarded to the header.
    std::string title() const;
    void setTitle(const std::string& title);
    std::string rightJustifiedText() const;
    void setRightJustifiedText(const std::string& text);
    bool displaysCount() const;
    void setDisplaysCount(bool displays);
    void setIcon(pf::Ref<KRXImage> icon);
    std::string subtitle() const;
    void setSubtitle(const std::string& subtitle);
    const std::string& subtitleKey() const { return _subtitleKey; }
    void setSubtitleKey(std::string key);
    // Forwarded to the cursor and the grid (gaps are normalised lengths).
    int32_t cursorStyle() const;
    void setCursorStyle(int32_t style);
    float horizontalGap() const;
    void setHorizontalGap(float gap);
    float verticalGap() const;
    void setVerticalGap(float gap);
    int32_t columnCount() const;
    void setColumnCount(int32_t count);

    bool isNetworkDependent() override { return _isNetworkDependent; }
    void setIsNetworkDependent(bool dependent) { _isNetworkDependent = dependent; }
    bool isValidWithZeroData() const { return _isValidWithZeroData; }
    void setIsValidWithZeroData(bool valid) { _isValidWithZeroData = valid; }
    double noContentErrorDisplayDelay() const { return _noContentErrorDisplayDelay; }
    void setNoContentErrorDisplayDelay(double seconds) { _noContentErrorDisplayDelay = seconds; }

    // Chooser mode and the header's buttons, set by whoever pushes the browser.
    const CollectionBlock& screenSaverSetCollectionBlock() const { return _screenSaverSetCollectionBlock; }
    void setScreenSaverSetCollectionBlock(CollectionBlock block) { _screenSaverSetCollectionBlock = std::move(block); }
    const PhotoBlock& photoSelectionBlock() const { return _photoSelectionBlock; }
    void setPhotoSelectionBlock(PhotoBlock block) { _photoSelectionBlock = std::move(block); }
    const UpdateButtonsBlock& onUpdateButtons() const { return _onUpdateButtons; }
    void setOnUpdateButtons(UpdateButtonsBlock block) { _onUpdateButtons = std::move(block); }
    // The header's slideshow button, then the use-as-screen-saver button for the collection
    // unless it already is the screen saver.
    static UpdateButtonsBlock slideshowAndScreenSaverButtonsForCollection(const pf::Ref<GXPhotoMediaCollection>& collection);

    GXPhotoBrowserHeaderControl* header() const { return _header.get(); }
    GXPhotoBrowserBannerButton* slideshowButton() const { return _slideshowButton.get(); }
    GXPhotoBrowserBannerButton* useForScreensaverButton() const { return _useForScreensaverButton.get(); }
    // The use-as-screen-saver button made ready for the collection; the pre-handler runs before
    // the collection is stored. `isCurrentlySet` tells whether the collection already is the
    // screen saver.
    pf::Ref<GXPhotoBrowserBannerButton> useForScreensaverButtonForCollectionPreHandlerIsCurrentlySet(
        const pf::Ref<GXPhotoMediaCollection>& collection, std::function<void()> preHandler, bool* isCurrentlySet);
    // Asks (modally) whether the collection becomes the screen saver: true for "Yes".
    static bool askToUseForScreensaver(const std::string& collectionName);
    GXGridControl* grid() const { return _grid.get(); }
    GXScrollControl* scroller() const { return _scroller.get(); }
    GXWaitSpinnerControl* spinner() const { return _spinner.get(); }
    GXTextControl* noContentMessageControl() const { return _noContentMessageControl.get(); }
    GXCursorControl* cursorControl() const { return _cursorControl.get(); }
    // The provider's collection when it is a collection's provider.
    pf::Ref<GXPhotoMediaCollection> containerCollection() const;

    // Focuses the grid item at the index and scrolls to it, without animation.
    void setIndex(int32_t index);

    // GXFullScreenPhotoControllerDelegate.
    void setLastViewedSlideIndex(int32_t index) override;
    void photoPlaybackWillStartForPlayer(GXMediaPlayer* player) override;

    // GXController.
    void wasPushed() override;
    void wasBuried() override;
    void wasExhumed() override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    bool isValidAfterDataUpdate() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    std::string accessibilityLabel() const override;
    // Deleting a photo, for the cloud photo service's photos only.
    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override;

    bool _handleSelection(GXControl& control);
    // The subtitle the key asks for: the focused photo's or collection's date, else the
    // collection's, else one blank; none for an unknown key.
    std::optional<std::string> _subtitleStringForKey(const std::string& key);

protected:
    ~GXPhotoBrowserController() override;

private:
    void _setupControls();
    void _installSelectionHandler();
    void _initiateSlideshowPlaybackAtIndexInCollection(int64_t index, const pf::Ref<GXPhotoMediaCollection>& collection);
    void _observePlayer(GXMediaPlayer* player);
    void _slideshowPlayerAssetChanged(pf::Notification* notification);
    void _playerStateChanged(pf::Notification* notification);
    bool _handleSlideshowSelection(GXControl& control);
    bool _handleUseForScreensaverSelection(GXControl& control);
    void _screensaverPhotosDidChange(pf::Notification* notification);
    pf::Ref<KRXDataItem> _mediaItemInContainingControl(GXControl* control) const;
    bool _handleDeleteFotorillItemSelection(GXControl& control);
    void _providerUpdated(pf::Notification* notification);
    void _handleProviderDataCountChange();
    void _focusChanged(pf::Notification* notification);
    void _updateSubtitle();
    void _scheduleNoContentTimer();
    void _noContentTimerFired();
    void _showNoContentMessage();
    void _hideNoContentMessage();
    void _dataArrived();
    int32_t _providerCount() const;

    pf::IRef<GXProvider> _provider;
    int32_t _style = StyleAlbum;
    std::string _subtitleKey;
    std::unique_ptr<GXDateSkeletonFormatter> _formatter;
    int32_t _providerDataCount = 0;
    pf::Ref<GXGridControl> _grid;
    pf::Ref<GXWaitSpinnerControl> _spinner;
    pf::Ref<GXCursorControl> _cursorControl;
    pf::Ref<GXScrollControl> _scroller;
    pf::Ref<GXTextControl> _noContentMessageControl;
    pf::Ref<pf::Timer> _noContentMessageTimer;
    bool _isNetworkDependent = false;
    bool _isValidWithZeroData = false;
    CollectionBlock _screenSaverSetCollectionBlock;
    PhotoBlock _photoSelectionBlock;
    pf::Ref<GXPhotoBrowserHeaderControl> _header;
    pf::Ref<GXPhotoBrowserBannerButton> _slideshowButton;
    UpdateButtonsBlock _onUpdateButtons;
    pf::Ref<GXPhotoBrowserBannerButton> _useForScreensaverButton;
    std::function<void()> _useForScreensaverPreHandler;
    double _noContentErrorDisplayDelay = 30.0;
};
