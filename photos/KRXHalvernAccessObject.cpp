/*
 * Keeps one process-wide list of image fetches for all access objects and turns it into batched
 * loads. A request first asks the subclass for an image at hand; failing that, its token joins an
 * existing record or starts a new one, and a pass marks waiting records active and hands their
 * tokens to the subclass's load hook. A record ends by an answer, a time-out, a cancel or a
 * tear-down, and each of these calls its handler and then runs another pass. One recursive lock
 * guards the list. Apart from this, the code picks the rendition that suits the display.
 */
#include "photos/KRXHalvernAccessObject.h"

#include "photos/KRXHalvernAOSynchronizer.h"
#include "photos/KRXHalvernAsset.h"
#include "photos/KRXHalvernImageFetchRecord.h"
#include "photos/KRXHalvernMyZFPlatform.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/cloudphotos/CloudStreamAsset.h"
#include "platform/cloudphotos/CloudStreamDaemon.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

#include <algorithm>
#include <mutex>

namespace {

constexpr const char* kHalvernLog = "HALVERN";
constexpr uint64_t kDefaultMaximumImageBytes = 52428800;

// The fetch queue of the process. Handlers run with the lock held, so a handler that adds a
// fetch re-enters it. Both live until exit: a fetch that finishes on a worker while the process
// ends still finds them.
std::recursive_mutex& fetchQueueMutex() {
    static auto* mutex = new std::recursive_mutex;  // lives until exit
    return *mutex;
}

std::vector<pf::Ref<KRXHalvernImageFetchRecord>>& fetchQueue() {
    static auto* queue = new std::vector<pf::Ref<KRXHalvernImageFetchRecord>>;  // lives until exit
    return *queue;
}

// The record goes before the first waiting record of lower priority, so equal priorities keep
// their order of arrival. Active records are stepped over without comparison. The caller holds the
// lock.
void insertByPriority(const pf::Ref<KRXHalvernImageFetchRecord>& record) {
    auto& queue = fetchQueue();
    auto position = std::find_if(queue.begin(), queue.end(), [&](const auto& other) {
        return !other->isActive() && other->priority() < record->priority();
    });
    queue.insert(position, record);
}

// A record that has already left the list is no error; the list then stays as it is.
void removeRecord(const pf::Ref<KRXHalvernImageFetchRecord>& record) {
    auto& queue = fetchQueue();
    auto found = std::find(queue.begin(), queue.end(), record);
    if (found != queue.end()) queue.erase(found);
}

// Only an internal build reads the preference, and there an unset, zero or negative value falls
// back to the default.
uint64_t maximumImageBytes() {
    if (!KRXDevice::runningAnInternalBuild()) return kDefaultMaximumImageBytes;
    int64_t preferred = sharedDorvanePreferences()->integerForKeyDefaultValue("KRXHalvernMaxImageSize", 0);
    return preferred > 0 ? uint64_t(preferred) : kDefaultMaximumImageBytes;
}

}  // namespace

bool representsVideo(const pf::CloudStreamAsset& asset) {
    int type = asset.mediaAssetType();
    return type == pf::CloudStreamAsset::kMediaAssetTypeVideoLow ||
           type == pf::CloudStreamAsset::kMediaAssetTypeVideoMedium ||
           type == pf::CloudStreamAsset::kMediaAssetTypeVideoHigh;
}

KRXHalvernAccessObject::KRXHalvernAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount)
    : _zeltoAccount(std::move(zeltoAccount)) {
    initializeStreamFramework();
}

void KRXHalvernAccessObject::initializeStreamFramework() {
    static std::once_flag once;
    // Constructors that race here wait until the first has finished. A platform object installed
    // beforehand is kept.
    std::call_once(once, [] {
        if (!pf::CloudStreamDaemon::platform())
            pf::CloudStreamDaemon::initializeWithPlatform(pf::make<KRXHalvernMyZFPlatform>());
    });
}

KRXHalvernAccessObject::~KRXHalvernAccessObject() = default;

std::string KRXHalvernAccessObject::personID() const { return _zeltoAccount ? _zeltoAccount->personID() : ""; }

pf::Ref<KRXHalvernAOSynchronizer> KRXHalvernAccessObject::synchronizer() const { return _synchronizer.strongRef(); }

// The link is weak because the synchronizer owns this object; a strong one would keep both alive
// for ever.
void KRXHalvernAccessObject::setSynchronizer(KRXHalvernAOSynchronizer* synchronizer) { _synchronizer = synchronizer; }

void KRXHalvernAccessObject::runSetup() { _runSetup(); }

void KRXHalvernAccessObject::tearDown() {
    // A handler below may drop the last outside reference, so the object holds itself until the
    // end.
    pf::Ref<KRXHalvernAccessObject> self(this);
    _tearDown();
    std::lock_guard lock(fetchQueueMutex());
    std::vector<pf::Ref<KRXHalvernImageFetchRecord>> removed;
    // Records leave the list before any handler runs. A handler may add a fetch, which would
    // change the list in the middle of the walk.
    std::erase_if(fetchQueue(), [&](const auto& record) {
        if (!record->isForAccessObject(this)) return false;
        removed.push_back(record);
        return true;
    });
    for (const auto& record : removed)
        if (record->completionHandler()) record->completionHandler()(nullptr);
    // Another object's waiting fetches take the slots these held (see the cancel below).
    if (!removed.empty()) _processNextFromFetchQueue();
}

void KRXHalvernAccessObject::fetchImageForAssetIDCompletionHandler(const std::string& assetID, ImageHandler handler) {
    // Starts as true, so a subclass that leaves the flag alone allows the fetch.
    bool canLoad = true;
    pf::Ref<KRXImage> image = _imageForAssetIDCanLoad(assetID, &canLoad);
    // Both cases answer at once, so the handler can run before this call returns. With loading
    // forbidden and nothing at hand it gets null.
    if (image || !canLoad) {
        if (handler) handler(image);
        return;
    }
    _fetchImageForAccessObjectAssetIDPriorityCompletionHandler(this, assetID, kPriorityUser,
                                                               [handler](pf::Ref<KRXImage> fetched) {
                                                                   if (handler) handler(fetched);
                                                               });
}

// A queued block is dropped silently when the access object is torn down before its turn, since no
// replacement is passed to the synchronizer.
void KRXHalvernAccessObject::_queueOperation(std::function<void()> block) {
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer = _synchronizer.strongRef();
    if (!synchronizer) {
        block();
        return;
    }
    synchronizer->queueOperation([block = std::move(block)](KRXHalvernAccessObject*) { block(); });
}

void KRXHalvernAccessObject::targetImageSize(int* width, int* height) {
    bool fullHD = KRXDevice::supports1080pOutput();
    *width = fullHD ? 2112 : 1408;
    *height = fullHD ? 1188 : 792;
}

// Takes the smallest photo above the target area, which only needs scaling down, or else the
// largest at or below it. For a target of 2112 x 1188 (2,509,056 pixels) and photos of 1600 x
// 1200, 2592 x 1936 and 3264 x 2448 that pass the limits, the answer is 2592 x 1936. Null when
// none qualifies.
pf::Ref<pf::CloudStreamAsset> KRXHalvernAccessObject::_filterAppositePhotoAssetFromAssets(
    const std::vector<pf::Ref<pf::CloudStreamAsset>>& assets) {
    int targetWidth = 0, targetHeight = 0;
    targetImageSize(&targetWidth, &targetHeight);
    const float targetArea = float(targetWidth) * float(targetHeight);
    const uint64_t byteLimit = maximumImageBytes();

    pf::Ref<pf::CloudStreamAsset> smallestAbove, largestBelow;
    uint64_t smallestAboveArea = 0, largestBelowArea = 0;
    for (const auto& asset : assets) {
        if (!asset || representsVideo(*asset)) continue;
        uint64_t area = uint64_t(asset->pixelWidth()) * uint64_t(asset->pixelHeight());
        // The limit applies to the decoded picture at four bytes a pixel, not to the file. With
        // the default, 4000 x 3000 needs 48,000,000 bytes and passes, while 4200 x 3200 needs
        // 53,760,000 and is skipped.
        uint64_t decodedSize = area * 4;
        // The decoder cannot read a side beyond its limit, whatever the byte count.
        bool sideTooLong = asset->pixelWidth() > uint32_t(pf::Image::kMaximumSide) ||
                           asset->pixelHeight() > uint32_t(pf::Image::kMaximumSide);
        if (decodedSize > byteLimit || sideTooLong) {
            _KRXLog(5, kHalvernLog, "Skipping asset with size:%ld type:%@", int64_t(decodedSize), asset->type());
            continue;
        }
        if (float(area) > targetArea) {
            // The strict comparison keeps the earlier of two photos with equal area.
            if (!smallestAbove || area < smallestAboveArea) {
                smallestAbove = asset;
                smallestAboveArea = area;
            }
        } else if (!largestBelow || area > largestBelowArea) {
            largestBelow = asset;
            largestBelowArea = area;
        }
    }
    return smallestAbove ? smallestAbove : largestBelow;
}

pf::Ref<pf::CloudStreamAsset> KRXHalvernAccessObject::_filterAppositeVideoAssetFromAssets(
    const std::vector<pf::Ref<pf::CloudStreamAsset>>& assets) {
    auto rank = [](const pf::CloudStreamAsset& asset) {
        switch (asset.mediaAssetType()) {
        case pf::CloudStreamAsset::kMediaAssetTypeVideoHigh: return 3;
        case pf::CloudStreamAsset::kMediaAssetTypeVideoLow: return 2;
        case pf::CloudStreamAsset::kMediaAssetTypeVideoMedium: return 1;
        default: return 0;
        }
    };
    pf::Ref<pf::CloudStreamAsset> chosen;
    // Starting at zero with a strict comparison keeps the first asset of the best rank, and leaves
    // the answer null when the list holds no video.
    int chosenRank = 0;
    for (const auto& asset : assets) {
        if (!asset || !representsVideo(*asset)) continue;
        if (rank(*asset) > chosenRank) {
            chosen = asset;
            chosenRank = rank(*asset);
        }
    }
    return chosen;
}

pf::Ref<KRXHalvernImageFetchRecord> KRXHalvernAccessObject::_imageFetchRecordForAccessObjectImageToken(
    const KRXHalvernAccessObject* accessObject, const pf::Ref<KRXHalvernAsset>& imageToken) {
    // The lock covers only the search. A caller that goes on to change the record must hold it
    // around both steps, as the callers here do.
    std::lock_guard lock(fetchQueueMutex());
    if (!imageToken) return nullptr;
    // Tokens match by kind and identifier, not by address, so a newly made token finds the record
    // an earlier one started.
    for (const auto& record : fetchQueue())
        if (record->isForAccessObject(accessObject) && record->imageToken()->isEqual(*imageToken)) return record;
    return nullptr;
}

void KRXHalvernAccessObject::_fetchImageForAccessObjectAssetIDPriorityCompletionHandler(
    KRXHalvernAccessObject* accessObject, const std::string& assetID, int64_t priority, ImageHandler handler) {
    // Handlers and loads run below may release the access object, so it is held for the whole
    // call.
    pf::Ref<KRXHalvernAccessObject> keep(accessObject);
    pf::Ref<KRXHalvernAsset> token = accessObject->_imageTokenForAssetID(assetID);
    if (!token) {
        if (handler) handler(nullptr);
        return;
    }
    std::lock_guard lock(fetchQueueMutex());
    pf::Ref<KRXHalvernImageFetchRecord> record = _imageFetchRecordForAccessObjectImageToken(accessObject, token);
    if (record) {
        // A second request for the same image starts no second load. Its handler is chained after
        // the earlier ones, so the answer reaches the callers in the order they asked.
        ImageHandler previous = record->completionHandler();
        record->setCompletionHandler([previous, handler](pf::Ref<KRXImage> image) {
            if (previous) previous(image);
            if (handler) handler(image);
        });
        // Only a higher priority moves a record. A waiting background fetch (0) that the user now
        // asks for (1) is taken out and put back ahead of the other waiting background ones.
        if (record->priority() >= priority) return;
        record->setPriority(priority);
        // An active fetch is already loading, so its place in the list no longer matters.
        if (record->isActive()) return;
        removeRecord(record);
    } else {
        record = pf::make<KRXHalvernImageFetchRecord>(accessObject, token, assetID);
        record->setPriority(priority);
        record->setCompletionHandler(std::move(handler));
    }
    insertByPriority(record);
    _processNextFromFetchQueue();
}

void KRXHalvernAccessObject::_processNextFromFetchQueue() {
    std::lock_guard lock(fetchQueueMutex());
    // A load may cancel fetches, and a cancel runs a pass: that pass waits for the one running
    // here to end, which then looks at the queue again.
    static bool passing = false;
    static bool passAgain = false;
    // The flag is read under the lock, so only a nested call on the same thread can find it set.
    if (passing) {
        passAgain = true;
        return;
    }
    passing = true;
    do {
        // Cleared before the pass, not after, so that a request made during the pass is not lost.
        passAgain = false;
        _passOverFetchQueue();
    } while (passAgain);
    passing = false;
}

void KRXHalvernAccessObject::_passOverFetchQueue() {
    auto& queue = fetchQueue();
    // Waiting requests start as far as the room in flight allows, two at most per pass, whatever
    // is active ahead of them: a fetch that hangs until its time-out holds only its own slot, so
    // a photo the user asks for does not wait behind it.
    const size_t activeCount =
        size_t(std::count_if(queue.begin(), queue.end(), [](const auto& record) { return record->isActive(); }));
    if (activeCount >= kMaximumFetchesInFlight) return;
    // With none or one active this gives 2, with two active 1. From an empty start the third slot
    // is therefore left for a later pass.
    const size_t room = std::min<size_t>(2, kMaximumFetchesInFlight - activeCount);
    // Copied out of the list, because the loads below can add and remove records while the batches
    // are worked through.
    std::vector<pf::Ref<KRXHalvernImageFetchRecord>> candidates;
    for (const auto& record : queue) {
        if (candidates.size() == room) break;
        if (!record->isActive()) candidates.push_back(record);
    }

    while (!candidates.empty()) {
        pf::Ref<KRXHalvernAccessObject> accessObject = candidates.front()->accessObject();
        const KRXHalvernImageFetchRecord* first = candidates.front().get();
        std::vector<pf::Ref<KRXHalvernImageFetchRecord>> batch;
        std::erase_if(candidates, [&](const auto& record) {
            // Records of one access object form one batch and go out in a single load. A record
            // whose access object is gone forms a batch alone: nothing loads it, and the time-out
            // removes it.
            bool same = accessObject ? record->isForAccessObject(accessObject.get()) : record.get() == first;
            if (same) batch.push_back(record);
            return same;
        });
        std::vector<pf::Ref<KRXHalvernAsset>> tokens;
        for (const auto& record : batch) {
            // An earlier batch's load may have cancelled it meanwhile.
            if (std::find(queue.begin(), queue.end(), record) == queue.end()) continue;
            record->setActive(true);
            tokens.push_back(record->imageToken());
            // An answer that never comes must not hold the queue for ever.
            pf::Weak<KRXHalvernImageFetchRecord> weak(record.get());
            uint64_t activation = record->activation();
            KRXHalvernAOSynchronizer::sharedQueue()->after(kFetchTimeout, [weak, activation] {
                completeTimedOutFetch(weak, activation);
            });
        }
        // Called with the lock held. A load that answers at once re-enters the queue on this
        // thread, which the recursive lock allows.
        if (accessObject && !tokens.empty()) accessObject->_loadImageForImageTokens(tokens);
    }
}

void KRXHalvernAccessObject::completeTimedOutFetch(const pf::Weak<KRXHalvernImageFetchRecord>& weak,
                                                   uint64_t activation) {
    std::lock_guard lock(fetchQueueMutex());
    pf::Ref<KRXHalvernImageFetchRecord> record = weak.strongRef();
    // The activation number tells this start from a later one of the same record, so an old timer
    // cannot fail a newer attempt.
    if (!record || !record->isActive() || record->activation() != activation) return;
    auto& queue = fetchQueue();
    // Someone else may still hold a record that was cancelled, so being alive does not prove that
    // it is still queued.
    if (std::find(queue.begin(), queue.end(), record) == queue.end()) return;
    _KRXLog(5, kHalvernLog, "Fetch completed for image %@ with priority %d: %@", record->imageToken(),
            record->priority(), "FAIL");
    removeRecord(record);
    if (record->completionHandler()) record->completionHandler()(nullptr);
    _processNextFromFetchQueue();
}

void KRXHalvernAccessObject::_postProcessFetchForAccessObjectImageTokenWithHandler(
    KRXHalvernAccessObject* accessObject, const pf::Ref<KRXHalvernAsset>& imageToken,
    const PostProcessHandler& handler) {
    std::lock_guard lock(fetchQueueMutex());
    pf::Ref<KRXHalvernImageFetchRecord> record = _imageFetchRecordForAccessObjectImageToken(accessObject, imageToken);
    bool flag = record && record->isActive();
    // The handler runs even when nobody waits, then with the flag false, so the subclass can still
    // deal with the data that came in.
    pf::Ref<KRXImage> image = handler(&flag);
    // A flag left true means the answer is not final: the record stays active and keeps its slot
    // until a later answer or the time-out.
    if (!record || !record->isActive() || flag) return;
    _KRXLog(5, kHalvernLog, "Fetch completed for image %@ with priority %d: %@", record->imageToken(),
            record->priority(), image ? "SUCCESS" : "FAIL");
    // Removed before its handler runs; otherwise a handler that asks for the same image again
    // would join the finished record and never be answered.
    removeRecord(record);
    if (record->completionHandler()) record->completionHandler()(image);
    _processNextFromFetchQueue();
}

// Drops waiting and active records alike and answers their handlers with null. A load already
// under way is not stopped; its answer finds no record unless the asset has been asked for again.
void KRXHalvernAccessObject::_cancelFetchForAccessObjectAssetID(KRXHalvernAccessObject* accessObject,
                                                                const std::string& assetID) {
    std::lock_guard lock(fetchQueueMutex());
    std::vector<pf::Ref<KRXHalvernImageFetchRecord>> removed;
    std::erase_if(fetchQueue(), [&](const auto& record) {
        if (!record->isForAccessObject(accessObject) || record->assetID() != assetID) return false;
        removed.push_back(record);
        return true;
    });
    for (const auto& record : removed)
        if (record->completionHandler()) record->completionHandler()(nullptr);
    // A waiting fetch has no time-out of its own until it starts: the slots a cancel freed go to
    // it now, not when another photo is asked for.
    if (!removed.empty()) _processNextFromFetchQueue();
}

std::vector<pf::Ref<KRXHalvernImageFetchRecord>> KRXHalvernAccessObject::fetchQueueForTesting() {
    std::lock_guard lock(fetchQueueMutex());
    return fetchQueue();
}

// Drops the records without calling their handlers and without starting a pass.
void KRXHalvernAccessObject::resetFetchQueueForTesting() {
    std::lock_guard lock(fetchQueueMutex());
    fetchQueue().clear();
}
