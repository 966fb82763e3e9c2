#pragma once

#include "channels/screens/KRXUpdatable.h"
#include "media/playback-ui/KRXRelatedPlaybackViewController.h"
#include "ui/lists/GXListView.h"

#include <JavaScriptCore/JSBase.h>

#include <memory>
#include <string>

class GXImageProxy;
class GXMediaAsset;
class KRXFeedDocument;
class KRXFeedElement;
class KRXFeedRelatedPlaybackElement;
class KRXVideoAsset;
namespace pf {
class Notification;
}

// The up-next overlay of a video played from a channel page. Preparing asks the channel's script
// (krx.player.loadRelatedPlayback, with the video coming next) for a related-playback page, and
// builds from it a tile for the next video with a live countdown (or the page's end title) and a
// list of its options; once the tile's artwork is at hand the overlay's view goes to the base.
// Selecting the tile moves the player on and runs the item's onSelect script. Main thread; the
// script runs on its context's queue and every answer comes back here.
class KRXFeedRelatedPlaybackViewController final : public KRXRelatedPlaybackViewController,
                                                   public KRXUpdatable,
                                                   public GXListViewDataSource,
                                                   public GXListViewDelegate {
public:
    // The script path asked for the page.
    static constexpr const char* kLoadFunctionPath = "krx.player.loadRelatedPlayback";

    KRXFeedRelatedPlaybackViewController(pf::Ref<GXMediaPlayer> player, pf::Ref<KRXFeedElement> playerElement);

    const pf::Ref<KRXFeedElement>& playerElement() const { return _playerElement; }
    KRXFeedDocument* feedDocument() const { return _feedDocument.get(); }
    // The old page lets go of this controller, the new one takes it.
    void setFeedDocument(pf::Ref<KRXFeedDocument> document);
    // The page's root when it is a related-playback page.
    pf::Ref<KRXFeedRelatedPlaybackElement> relatedPlaybackElement() const;
    GXMediaAsset* upNextVideo() const { return _upNextVideo.get(); }
    GXControl* relatedPlayerView() const { return _relatedPlayerView.get(); }
    GXListView* optionsView() const { return _optionsView.get(); }

    // The countdown text: the timeless label while paused, else the seconds left, whole.
    std::string _upNextTimeString() const;
    // The tile's selection.
    bool _handleUpNextMenuItemSelection(GXControl& tile);
    // Inside the context: the next video as the script sees it, or null.
    static JSValueRef _upNextJSParamterFromVideoAsset(const GXMediaAsset* asset, JSContextRef js);

    // KRXUpdatable
    void updateWithPropertyList(const pf::Value&) override {}
    void updateWithFeedElement(KRXFeedRootElement& element) override;

    // The options list.
    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list, const pf::IndexPath& path) override;
    std::optional<float> listHeightForItemAtIndexPath(GXListView& list, const pf::IndexPath& path) override;

protected:
    ~KRXFeedRelatedPlaybackViewController() override;

    void _prepareRelatedPlayback() override;
    void _cancelPreparation() override;
    void _presentationDidBegin() override;
    void _remainingPlaybackTimeDidChange() override;

private:
    struct Preparation;

    bool _canDisplayUpNextMenuSection() const;
    void pageLoaded(const std::shared_ptr<Preparation>& preparation, const pf::Ref<KRXFeedDocument>& document);
    void finish(const std::shared_ptr<Preparation>& preparation, pf::Ref<GXControl> view);
    void _imageUpdated(pf::Notification* notification);
    void stopObservingImages();
    pf::Ref<GXControl> _makeRelatedPlaybackView();
    pf::Ref<GXControl> makeTile(const pf::IRef<GXMediaAsset>& video);
    void _cleanup();

    const pf::Ref<KRXFeedElement> _playerElement;
    pf::Ref<KRXFeedDocument> _feedDocument;
    pf::IRef<GXMediaAsset> _upNextVideo;
    pf::IRef<GXImageProxy> _upNextVideoImageProxy;
    pf::Ref<GXControl> _relatedPlayerView;
    pf::Ref<GXListView> _optionsView;
    // The preparation under way; answers of an earlier one find it gone.
    std::shared_ptr<Preparation> _preparation;
};
