#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "ui/core/foundation/GXSecureResource.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

class KRXBumperConfig;
namespace pf {
class Notification;
}

// An asset over a data-server item: what lists of the data clients play. Every read asks the
// item and every write goes to it (bookmarks, watched state, play counts). The shared-library
// glue registers the class that every such asset is made of (setImplementationClass), which reads
// ratings, trick-play, service and sign-in from the item; this base answers the defaults.
class GXStreamingMediaAsset : public GXBaseMediaAsset,
                              public GXKRXMediaItem,
                              public GXSecureResource,
                              public GXMediaAssetDerivesMediaURL {
public:
    using ImplementationClass = std::function<pf::Ref<GXStreamingMediaAsset>(pf::Ref<KRXDataItem> item)>;
    template <typename T> static ImplementationClass implementationClass() {
        return [](pf::Ref<KRXDataItem> item) -> pf::Ref<GXStreamingMediaAsset> { return pf::make<T>(std::move(item)); };
    }
    // A registration replaces the previous one; none goes back to this class.
    static void setImplementationClass(ImplementationClass implementation);

    // An asset of the registered class (or of this one); null without an item.
    static pf::Ref<GXStreamingMediaAsset> streamingMediaAssetWithMediaItem(pf::Ref<KRXDataItem> item);

    explicit GXStreamingMediaAsset(pf::Ref<KRXDataItem> item);

    pf::Ref<KRXDataItem> mediaItemRef() const override { return _item; }
    // The media type of the item's data type.
    pf::Ref<GXMediaType> mediaType() const override;

    std::optional<std::string> assetID() const override;
    std::optional<std::string> externalID() const override;
    std::optional<std::string> title() const override;
    std::optional<std::string> artist() const override;
    std::optional<std::string> primaryCollectionTitle() const override;
    std::optional<std::string> mediaSummary() const override;
    std::optional<std::string> mediaDescription() const override;
    std::optional<std::string> sceneName() const override;
    std::optional<std::string> sceneSummary() const override;
    pf::Value primaryGenre() const override;
    pf::Value mediaFlavor() const override;
    std::optional<std::string> mediaURL() const override;
    int32_t duration() const override;
    uint32_t startTimeInMS() const override;
    double sceneStartTime() const override;
    double sceneEndTime() const override;
    bool isHD() const override;
    bool isScrubbable() const override;
    std::optional<bool> shouldShowTrackPopup() const override;
    bool shouldShowChapters() const override;
    bool hasVideoContent() const override;
    pf::IRef<GXImageProxy> imageProxy() const override;

    pf::Value playbackMetadata() const override;
    void setPlaybackMetadataValueForKey(const pf::Value& value, const std::string& key) override;

    uint32_t bookmarkTimeInMS() const override;
    void setBookmarkTimeInMS(uint32_t ms) override;
    void setWatched(bool watched);
    bool incrementPlayCount(uint32_t msPlayed) override;

    // Brings the bookmarks up to date and loads the intro clip of an item that plays one; the
    // completion runs once, on the main thread, with no error.
    void resolveMediaURL(Completion completion) override;

    // No sign-in is needed before playing, unless the registered class knows better.
    pf::IRef<GXAuthenticatorInterface> secureResourceAuthenticator() override { return nullptr; }

    // The intro clip's configuration from the store's one (a dictionary, or null when the store
    // gave none) and its logo.
    pf::Ref<KRXBumperConfig> _bumperConfigFromStoreBumperConfigLogoImage(const pf::Value& storeConfig,
                                                                          const pf::Ref<pf::Object>& logoImage) const;

protected:
    ~GXStreamingMediaAsset() override;

private:
    bool supportsBookmark() const;
    void _playerStateChanged(pf::Notification* notification);
    void _loadBumperConfigWithCompletion(std::function<void(pf::Ref<KRXBumperConfig>, pf::Ref<pf::Error>)> completion);

    const pf::Ref<KRXDataItem> _item;
    mutable std::mutex _lock;
    pf::Value _metadata = pf::Value::dictionary();
    mutable std::optional<std::string> _assetID;
    // The player's state is observed once, however often the asset resolves.
    bool _observingPlayer = false;
};
