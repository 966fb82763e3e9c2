#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXImage.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class GXMediaAsset;
class GXMerchantInterface;
class KRXImage;
class KRXInterstitialGroupProvider;

// What a media item offers for fast forward and rewind with pictures. The plain kind has no
// frame images: the trick-play player then shows chapter pictures, if any.
class HNTrickPlayAsset : public pf::Object {
public:
    // The trick-play asset `asset` gets, or none (preferences, kind of media, frames on offer).
    static pf::Ref<HNTrickPlayAsset> assetForAsset(const pf::IRef<GXMediaAsset>& asset);

    explicit HNTrickPlayAsset(pf::IRef<GXMediaAsset> asset);

    const pf::IRef<GXMediaAsset>& mediaAsset() const { return _mediaAsset; }
    // The media's advertising, as the player sets it; the media owns it, so the asset keeps the
    // media and a plain pointer.
    KRXInterstitialGroupProvider* interstitials() const { return _interstitials; }
    void setInterstitials(KRXInterstitialGroupProvider* interstitials) { _interstitials = interstitials; }

protected:
    ~HNTrickPlayAsset() override = default;

private:
    pf::IRef<GXMediaAsset> _mediaAsset;
    KRXInterstitialGroupProvider* _interstitials = nullptr;
};

// A series of frame images, one every few seconds of the media, named by a track configuration
// fetched from the media's trick-play URL or carried by the media itself. Frames are loaded
// into the trick-play image cache; a lookup never waits for one.
class HNImageTrickPlayAsset final : public HNTrickPlayAsset {
public:
    static constexpr int64_t kMaximumFrameCount = 100000;
    static constexpr const char* kDefaultFileNameFormat = "%05d.jpg";

    HNImageTrickPlayAsset(pf::IRef<GXMediaAsset> asset, GXMerchantInterface* merchant);
    explicit HNImageTrickPlayAsset(pf::IRef<GXMediaAsset> asset) : HNImageTrickPlayAsset(std::move(asset), nullptr) {}

    bool isReady() const { return _isReady; }
    double frameTimeDifferenceInSeconds() const { return _frameTimeDifferenceInSeconds; }
    const std::optional<std::vector<pf::URL>>& frames() const { return _frames; }
    size_t frameCount() const { return _frames ? _frames->size() : 0; }

    uint32_t indexForTime(double seconds) const;

    // Direction 0 is forward, any other backward; `interval` is in frames.
    std::vector<pf::URL> URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(double seconds, int direction,
                                                                                   int32_t count, int32_t interval) const;
    std::vector<pf::URL> URLsForTimeDirectionWithPreloadedImageURLsCount(double seconds, int direction,
                                                                         int32_t count) const {
        return URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(seconds, direction, count, 1);
    }
    std::vector<pf::URL> URLsForTimeWithPreloadedImageURLsCount(double seconds, int32_t count) const {
        return URLsForTimeDirectionWithPreloadedImageURLsCount(seconds, 0, count);
    }
    std::vector<pf::URL> URLsForTime(double seconds) const {
        return URLsForTimeWithPreloadedImageURLsCount(seconds, _preloadedFilesOnEitherEnd);
    }

    pf::Ref<KRXImage> imageForTimeDirectionWithPreloadedImageURLsCount(double seconds, int direction, int32_t count);
    pf::Ref<KRXImage> imageForTimeDirection(double seconds, int direction) {
        return imageForTimeDirectionWithPreloadedImageURLsCount(seconds, direction, _preloadedFilesOnEitherEnd);
    }
    pf::Ref<KRXImage> imageForTimeWithPreloadedImageURLsCount(double seconds, int32_t count) {
        return imageForTimeDirectionWithPreloadedImageURLsCount(seconds, 0, count);
    }
    pf::Ref<KRXImage> imageForTime(double seconds) { return imageForTimeWithPreloadedImageURLsCount(seconds, 1); }

    // Starts loading every frame missing from the cache; the first one's image when it is there.
    pf::Ref<KRXImage> firstImageFromURLs(const std::vector<pf::URL>& urls);
    // Stops the loads behind the position: below it going forward (non-zero), above it going back.
    void cancelPriorImageLoadsFromTimeDirection(double seconds, int direction);

    // Frames whose image is being loaded, lowest first.
    std::vector<uint32_t> activeRequests() const;

    // A dictionary in the property-list form, or a "trickPlayConfig" element turned into one.
    void _setTrackConfig(const pf::Value& configuration);

    // The file name of frame number `number` by a format the pattern accepted; none when the
    // format is not one (tests and the configuration share it).
    static std::optional<std::string> fileNameForNumber(const std::string& format, int64_t number);
    static bool isAcceptedFileNameFormat(const std::string& format);

private:
    ~HNImageTrickPlayAsset() override;
    void _fetchConfiguration(const std::string& url);
    std::vector<uint32_t> _indicesForTime(double seconds, int direction, int32_t count, int32_t interval) const;
    void _setActive(uint32_t index, bool active);

    GXMerchantInterface* _merchant = nullptr;
    std::optional<std::vector<pf::URL>> _frames;
    std::unordered_map<std::string, uint32_t> _indexOfURL;
    double _frameTimeDifferenceInSeconds = 10.0;
    std::string _frameFileNameFormat = kDefaultFileNameFormat;
    float _frameCountMultipler = 1.0f;
    bool _isReady = false;
    int32_t _preloadedFilesOnEitherEnd = 2;
    mutable std::mutex _activeImageRequestMutex;
    std::set<uint32_t> _mutableActiveRequestsIndexSet;
};
