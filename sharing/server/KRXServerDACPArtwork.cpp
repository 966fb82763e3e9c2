// Now-playing artwork for remote apps: a PNG of at most 320 × 320 from the image cache. A larger
// picture is scaled once in the background and stored under its id; until then the answer is
// 204, and the status update that follows the scaling tells the remotes to ask again.

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "music/KRXPlayQueue.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXMainThread.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerRequestReference.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "ui/core/foundation/GXAsyncTask.h"

#include <cstdlib>

namespace {

// Picks a picture by position in the play queue or from the shared player, then tries sources in
// order: the scaled cache entry, the cached original, and last the image proxy. Each path through
// the handler sends one answer. When scaling is needed, the request gets its answer at once and is
// not carried into the background task. The task hands its result back to the main thread, where
// an update is scheduled if the picture still belongs to the playing item.
constexpr GXImageSize kArtworkSize = GXImageSizeMedium;
constexpr int kArtworkPixels = 320;

// None when there is no image object, no bitmap inside it or no PNG data; the callers turn each of
// these into a 204.
std::optional<pf::Bytes> pngOf(const pf::Ref<KRXImage>& image) {
    return image && image->image() ? image->image()->pngData() : std::nullopt;
}

}  // namespace

void KRXServerDACPRequestHandler::handleNowPlayingArtworkRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    const std::string& index = arguments["index"].stringValue();
    pf::IRef<GXMediaAsset> asset;
    if (!index.empty()) {
        char* end = nullptr;
        // Remotes count from 1 and the queue from 0, so "3" reads queue item 2. "0", "-1" and "2x"
        // leave the asset null, which ends in the 204 below.
        const long long position = std::strtoll(index.c_str(), &end, 10);
        // Outside Up Next there is no such item.
        if (end && *end == '\0' && position >= 1) asset = KRXPlayQueue::queueAssetAtIndex(position - 1);
    } else if (pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer()) {
        asset = player->media();
    }
    pf::IRef<GXImageProxy> proxy = asset ? asset->imageProxy() : nullptr;
    std::optional<std::string> imageID = proxy && proxy->supportsImageForImageSize(kArtworkSize)
                                             ? proxy->imageIDForImageSize(kArtworkSize)
                                             : std::nullopt;
    // The id is the key for the cache lookups, the duplicate check and the stored scaled copy, so
    // nothing further can be done without one.
    if (!imageID) return respond(request, 204, {}, nullptr);

    auto images = GXImageManager::generalPurposeManager();
    const pf::Size size{double(kArtworkPixels), double(kArtworkPixels)};
    pf::Ref<KRXImage> image;
    if (images->isImageAvailableScaledToSize(*imageID, size))
        image = images->imageNamedScaledToSize(*imageID, size);
    else if (images->isImageAvailable(*imageID))
        image = images->imageNamed(*imageID);
    if (image) {
        if (auto png = pngOf(image)) return respond(request, 200, pf::Value(*png), "image/png", false);
        return respond(request, 204, {}, nullptr);
    }
    // Already handed over for scaling: the status update will say when it is there.
    if (_nowPlayingImageProxy && _nowPlayingImageProxy->imageIDForImageSize(kArtworkSize) == imageID)
        return respond(request, 204, {}, nullptr);
    // Remembered before scaling starts, so that a repeated request for the same id stops at the
    // check above instead of starting a second task.
    _nowPlayingImageProxy = proxy;
    image = proxy->imageForImageSize(kArtworkSize);
    if (!image || !image->image()) return respond(request, 204, {}, nullptr);
    // Both sides must fit: 320 × 200 is sent as it is, while 321 × 100 goes to the scaling task.
    if (image->image()->width() <= kArtworkPixels && image->image()->height() <= kArtworkPixels) {
        if (auto png = pngOf(image)) return respond(request, 200, pf::Value(*png), "image/png", false);
        return respond(request, 204, {}, nullptr);
    }
    // The task may outlive the handler, so it holds only a weak reference; the image and id are
    // captured by value and stay valid after this call returns.
    pf::Weak<KRXServerDACPRequestHandler> weakThis(this);
    const std::string id = *imageID;
    auto task = GXAsyncTask::taskWithBlock([weakThis, image, id, size] {
        pf::Ref<KRXImage> scaled =
            GXImageManager::generalPurposeManager()->downSampleImageNameScaledToSizeWriteToDisk(image, id, size, true);
        // A failed scaling ends here, with no update to the remotes.
        if (!scaled) return;
        pf::Value info = pf::Value::dictionary({{GXImageKey, pf::Value(pf::Ref<pf::Object>(scaled))}, {GXImageIDKey, id}});
        // The handler is the main thread's.
        KRXPerformBlockOnMainThread([weakThis, info] {
            if (auto strong = weakThis.strongRef()) strong->_updateNowPlayingArtworkWithInfo(info);
        });
    });
    if (task) task->run();
    respond(request, 204, {}, nullptr);
}

void KRXServerDACPRequestHandler::_updateNowPlayingArtworkWithInfo(const pf::Value& info) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
    pf::IRef<GXImageProxy> proxy = media ? media->imageProxy() : nullptr;
    std::optional<std::string> playing = proxy ? proxy->imageIDForImageSize(kArtworkSize) : std::nullopt;
    // The item may have changed during the scaling, so the ids are compared again; a picture that
    // is no longer playing causes no update.
    if (playing && info[GXImageIDKey].stringValue() == *playing) _scheduleUpdate();
}
