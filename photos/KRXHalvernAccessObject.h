#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>
#include <vector>

namespace pf {
class CloudStreamAsset;
class SystemAccount;
}  // namespace pf
class KRXHalvernAOSynchronizer;
class KRXHalvernAsset;
class KRXHalvernImageFetchRecord;
class KRXImage;

// What the two cloud photo access objects (personal stream, shared albums) share: the account
// they serve, their synchronizer, and the process-wide image fetch queue with its priorities,
// merged duplicate requests, at most a few fetches in flight and per-object batches.
//
// The fetch queue is one list for the process. Every change to it runs on the synchronizers'
// shared queue (tests without a synchronizer use one thread); a lock keeps it whole regardless.
class KRXHalvernAccessObject : public pf::Object {
public:
    using ImageHandler = std::function<void(pf::Ref<KRXImage> image)>;
    // Given whether someone waits (the flag); clears the flag to complete the request, and
    // answers the image.
    using PostProcessHandler = std::function<pf::Ref<KRXImage>(bool* flag)>;

    // An active fetch with no answer after this long completes with nil.
    static constexpr double kFetchTimeout = 60;
    static constexpr int64_t kPriorityBackground = 0;
    static constexpr int64_t kPriorityUser = 1;
    // The most fetches active at once.
    static constexpr size_t kMaximumFetchesInFlight = 3;

    explicit KRXHalvernAccessObject(pf::Ref<pf::SystemAccount> zeltoAccount);

    const pf::Ref<pf::SystemAccount>& zeltoAccount() const { return _zeltoAccount; }
    std::string personID() const;
    pf::Ref<KRXHalvernAOSynchronizer> synchronizer() const;
    void setSynchronizer(KRXHalvernAOSynchronizer* synchronizer);

    void runSetup();
    // The subclass's tear-down, then every fetch of this object completes with nil.
    virtual void tearDown();

    // The handler may be null.
    void fetchImageForAssetIDCompletionHandler(const std::string& assetID, ImageHandler handler);

    // Runs the block through the synchronizer's queue, or at once without a synchronizer.
    void _queueOperation(std::function<void()> block);

    static pf::Ref<pf::CloudStreamAsset> _filterAppositePhotoAssetFromAssets(
        const std::vector<pf::Ref<pf::CloudStreamAsset>>& assets);
    static pf::Ref<pf::CloudStreamAsset> _filterAppositeVideoAssetFromAssets(
        const std::vector<pf::Ref<pf::CloudStreamAsset>>& assets);
    // The display's target for stills: 2112 x 1188 on a 1080p box, else 1408 x 792.
    static void targetImageSize(int* width, int* height);

    // The fetch queue.
    static void _fetchImageForAccessObjectAssetIDPriorityCompletionHandler(KRXHalvernAccessObject* accessObject,
                                                                          const std::string& assetID,
                                                                          int64_t priority, ImageHandler handler);
    static void _postProcessFetchForAccessObjectImageTokenWithHandler(KRXHalvernAccessObject* accessObject,
                                                                     const pf::Ref<KRXHalvernAsset>& imageToken,
                                                                     const PostProcessHandler& handler);
    static void _cancelFetchForAccessObjectAssetID(KRXHalvernAccessObject* accessObject, const std::string& assetID);
    // Starts waiting fetches as far as the room in flight allows; safe from a load it starts.
    static void _processNextFromFetchQueue();
    static pf::Ref<KRXHalvernImageFetchRecord> _imageFetchRecordForAccessObjectImageToken(
        const KRXHalvernAccessObject* accessObject, const pf::Ref<KRXHalvernAsset>& imageToken);

    // The first use of the class hands the framework's stream part its platform object.
    static void initializeStreamFramework();

    // Tests: the queue's records in order, and an empty queue.
    static std::vector<pf::Ref<KRXHalvernImageFetchRecord>> fetchQueueForTesting();
    static void resetFetchQueueForTesting();

    // Hooks each subclass supplies; the fetch queue calls them.
    virtual void _runSetup() = 0;
    virtual void _tearDown() = 0;
    // The image at hand or null; `canLoad` (may be null) says whether a fetch may start.
    virtual pf::Ref<KRXImage> _imageForAssetIDCanLoad(const std::string& assetID, bool* canLoad) = 0;
    virtual pf::Ref<KRXHalvernAsset> _imageTokenForAssetID(const std::string& assetID) = 0;
    virtual void _loadImageForImageTokens(const std::vector<pf::Ref<KRXHalvernAsset>>& tokens) = 0;

protected:
    ~KRXHalvernAccessObject() override;

private:
    static void _passOverFetchQueue();
    static void completeTimedOutFetch(const pf::Weak<KRXHalvernImageFetchRecord>& record, uint64_t activation);

    const pf::Ref<pf::SystemAccount> _zeltoAccount;
    pf::Weak<KRXHalvernAOSynchronizer> _synchronizer;
};

// representsVideo: the framework's three video kinds.
bool representsVideo(const pf::CloudStreamAsset& asset);
