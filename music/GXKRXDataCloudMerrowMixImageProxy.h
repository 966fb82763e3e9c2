#pragma once

#include "media/model/GXKRXDataImageProxy.h"

#include <cstdint>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

class KRXImage;
namespace pf {
class Notification;
}

// The artwork of a cloud library's Merrow mix, which has none of its own: the album art of the
// first four of the mix's artwork tracks, composed into one square picture of four tiles and
// handed to the image cache under the mix's image id as if the library had delivered it. The
// picture is made once per proxy; later requests find it in the cache. Only the medium size is
// drawn. Main thread; the drawing runs on a background queue over copies of the four images.
class GXKRXDataCloudMerrowMixImageProxy final : public GXKRXDataImageProxy {
public:
    static constexpr int kSide = 600;
    // The tiles' side and the gaps around them: three gaps and two tiles fill the side.
    static constexpr float kTileSide = 10740.0f / 37.0f;
    static constexpr float kGap = 240.0f / 37.0f;
    static constexpr size_t kTileCount = 4;

    // Makes every cloud mix's proxy one of these.
    static void install();

    GXKRXDataCloudMerrowMixImageProxy(pf::Ref<KRXDataObject> mix, pf::Ref<KRXDataClient> client);

    pf::Ref<KRXImage> imageForImageSize(GXImageSize size) const override;
    void cancelImageRequestsForImageSizes(GXImageSize sizes) override;

    // The artwork tracks' image ids, in track order; empty before the first request.
    const std::vector<std::string>& artworkImageIDs() const { return _imageIDs; }
    size_t pendingRequestCount() const { return _pendingImageIDs.size(); }
    size_t compositionCount() const { return _compositionCount; }

    // The tile rectangles in the picture's coordinates (origin at the bottom left), in the order
    // the artworks are drawn: top left, top right, bottom left, bottom right.
    static std::vector<pf::Rect> tileRects();

protected:
    ~GXKRXDataCloudMerrowMixImageProxy() override;

private:
    void _startComposition();
    void _loadArtwork();
    void _imageUpdated(pf::Notification* notification);
    void _imageUnavailable(pf::Notification* notification);
    void _imageArrived(const std::string& imageID, bool available);
    void _handleFinishedImageRequests();
    void _generateMerrowMixClusterImage();
    void _postNoImage() const;
    void _stopObserving();

    std::optional<std::vector<pf::Ref<GXKRXDataImageProxy>>> _imageProxies;
    std::vector<std::string> _imageIDs;
    std::map<std::string, pf::Ref<KRXImage>> _merrowMixImages;
    // The ids still asked for, each once however many tracks share it: one fetch is announced once.
    std::set<std::string> _pendingImageIDs;
    size_t _compositionCount = 0;
    bool _observing = false;
};
