// Play and cue requests. Served so far: playing from the list the player already holds (no
// container and no query). Requests that name a container, a query or an item of a library need
// the library queries and answer 501.

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "music/KRXPlayQueue.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXAcquisitionProperties.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerRequestReference.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"

#include <cstdlib>
#include <functional>

namespace {

constexpr uint32_t kMerrowMixKind = 16;
constexpr int32_t kPlaying = 3;

constexpr double kQueryTimeout = 30.0;

// One pending answer: the request's one reference, given up by whichever comes first, the
// query's completion or the time-out (500).
class PendingAnswer final : public pf::Object {
public:
    // The status to answer, or 0 to answer later through finish().
    using Answer = std::function<int32_t(KRXDataQuery* query, const pf::Ref<PendingAnswer>& pending)>;
    PendingAnswer(KRXServerRequest* request, Answer answer) : _reference(request), _answer(std::move(answer)) {}

    void start(const pf::Ref<KRXDataClient>& client, const pf::Ref<KRXDataQuery>& query) {
        pf::Ref<PendingAnswer> self(this);
        query->setObjectForKey(pf::Value(pf::Ref<pf::Object>(self)), "LMServerRequest");
        query->setCompletionFnContext(&PendingAnswer::completed, nullptr);
        // The timer keeps the answer alive too, so a query the client drops still gets one;
        // finishing breaks the cycle.
        _timeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kQueryTimeout, false, [self](pf::Timer*) { self->finish(500); });
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
    }

private:
    ~PendingAnswer() override = default;
    static void completed(KRXDataQuery* query, void*) {
        auto pending = query->objectForKey("LMServerRequest").objectValueAs<PendingAnswer>();
        query->setObjectForKey(pf::Value(), "LMServerRequest");
        if (!pending || !pending->_reference) return;
        if (int32_t status = pending->_answer(query, pending)) pending->finish(status);
    }

public:
    void finish(int32_t status) {
        if (!_reference) return;
        if (_timeout) _timeout->invalidate();
        _timeout = nullptr;
        KRXServerDACPRequestHandler::respond(_reference.get(), status);
        _reference.reset();
    }

    KRXServerRequestReference _reference;
    Answer _answer;
    pf::Ref<pf::Timer> _timeout;
};

bool isTrue(const pf::Value& value) {
    const std::string& text = value.stringValue();
    return text == "1" || text == "true" || text == "yes";
}

}  // namespace

void KRXServerDACPRequestHandler::handlePlayRequest(KRXServerRequest* request) {
    const int32_t kind = LMServerRequestGetKind(request);
    if (kind != 401 && kind != 405) return respond(request, 501);
    pf::Value arguments = argumentsForRequest(request);

    // A mix would replace what the user queued: the remote asks again with "clear-previous".
    const uint32_t special = uint32_t(std::strtoul(arguments["special-playlist-kind"].stringValue().c_str(), nullptr, 10));
    if (KRXPlayQueue::isQueueingEnabled() && special == kMerrowMixKind && !isTrue(arguments["clear-previous"]) &&
        clientSharingVersionIsAtLeast(request, 1, 2))
        return respond(request, 917);

    const uint64_t database = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetDatabaseSpec(request));
    const uint64_t container = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetContainerSpec(request));
    bool present = false;
    const bool hasCriteria = LMServerRequestGetQueryCriteria(request, &present) != nullptr && present;
    if (kind == 401 && database == 3) {
        uint64_t item = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetContainerItemSpec(request));
        if (item == 0) item = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetItemSpec(request));
        // The media core reads the flag from "force"; remotes name it "force-rental-playback".
        const bool force = LMServerRequestGetForceRentalPlayback(request) || isTrue(arguments["force-rental-playback"]);
        if (item != 0) return _handleCloudRentalPlayRequest(request, item, force);
    }
    if (kind == 401 && database == 1) {
        uint64_t item = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetContainerItemSpec(request));
        if (item == 0) item = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetItemSpec(request));
        if (item != 0) return _handleCloudPurchasedPlayRequest(request, item);
    }
    if (kind == 401 && (database == 1 || database == 2 || database == 3)) return respond(request, 501);
    if (container != 0 || hasCriteria || arguments.containsKey("srcservice")) return respond(request, 501);

    const std::string& text = arguments["index"].stringValue();
    char* end = nullptr;
    const long long index = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    respond(request, playIndexOfLoadedList(index, !text.empty() && !(end && *end == '\0')) ? 204 : 501);
}

bool KRXServerDACPRequestHandler::playIndexOfLoadedList(int64_t index, bool malformed) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player || malformed) return false;
    const GXMediaPlayer::AssetList list = player->trackList();
    if (index < 0 || index >= int64_t(list.size())) return false;
    pf::Ref<pf::Error> error;
    const bool set = player->setMediaAtIndexInTrackList(index, list, &error);
    if (!set || error) return false;
    if (player->playerState() != kPlaying)
        if (auto* manager = GXMediaPlayerManager::existingInstance())
            manager->presentPlayer(player, pf::Value::dictionary({{"resumeMenuDisabled", true}}));
    return true;
}

void KRXServerDACPRequestHandler::_handleCloudRentalPlayRequest(KRXServerRequest* request, uint64_t itemID,
                                                                bool forcePlayback) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud) return respond(request, 500);
    auto query = pf::make<KRXDataQuery>(1);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, int64_t(itemID)));
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyIsRental, 0, true));
    auto pending = pf::make<PendingAnswer>(request, [forcePlayback](KRXDataQuery* finished, const auto&) -> int32_t {
        const pf::Value results = finished->results();
        if (finished->status() != 4 || results.count() != 1) return 500;
        auto item = results[0].objectValueAs<KRXDataItem>();
        if (!item) return 500;
        // A rental whose viewing has not begun starts its clock: the remote asks the user first.
        if (item->valueForProperty(kKRXDataPropertyRentalPlaybackStartDate).isNull() && !forcePlayback) return 911;
        _startPlaybackOfDataItem(item);
        return 204;
    });
    pending->start(cloud, query);
}

void KRXServerDACPRequestHandler::_startPlaybackOfDataItem(const pf::Ref<KRXDataItem>& item) {
    auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item);
    auto* manager = GXMediaPlayerManager::existingInstance();
    if (!asset || !manager) return;
    pf::Ref<pf::Error> error;
    pf::Ref<GXMediaPlayer> player =
        manager->playerForMediaAsset(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(asset), asset.get()), &error);
    if (!player) return;
    manager->endPresentation();
    manager->presentPlayer(player, pf::Value::dictionary({{"resumeMenuDisabled", true}}));
    if (player->playerState() != kPlaying) player->setStateWithError(kPlaying, nullptr);
}

void KRXServerDACPRequestHandler::_handleCloudPurchasedPlayRequest(KRXServerRequest* request, uint64_t itemID) {
    auto cloud = KRXCloudDataClient::cloudDataClient();
    if (!cloud) return respond(request, 500);
    auto query = pf::make<KRXDataQuery>(1);
    query->addProperty(kKRXDataPropertyBuyParameters);
    query->addProperty(kKRXDataPropertyPrice);
    query->addDataQueryFilter(KRXDataQueryFilter::filterWithPropertyOpValue(kKRXDataPropertyID, 0, int64_t(itemID)));
    pf::Weak<KRXCloudDataClient> weakCloud(cloud);
    auto pending = pf::make<PendingAnswer>(request, [weakCloud](KRXDataQuery* finished,
                                                                const pf::Ref<PendingAnswer>& answer) -> int32_t {
        const pf::Value results = finished->results();
        if (results.count() != 1) return 404;
        auto item = results[0].objectValueAs<KRXDataItem>();
        auto client = weakCloud.strongRef();
        const pf::Value buyParameters = item ? item->valueForProperty(kKRXDataPropertyBuyParameters) : pf::Value();
        if (!client || buyParameters.stringValue().empty()) return 500;
        // A remote may fetch again what the user owns; it never buys.
        if (item->valueForProperty(kKRXDataPropertyPrice).doubleValue() != 0) return 500;
        client->acquireWithPropertiesCompletionBlock(
            KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(buyParameters.stringValue(), ""),
            [answer, item](int32_t status, const pf::Value&, const pf::Value& acquired) {
                auto first = acquired[0].objectValueAs<KRXDataItem>();
                if (status != KRXCloudDataClient::kAcquisitionDone || !first) return answer->finish(500);
                first->setValueWithoutTransactionForProperty(pf::Value(pf::Ref<pf::Object>(item)), "originalDataItem");
                _startPlaybackOfDataItem(first);
                answer->finish(204);
            });
        return 0;
    });
    pending->start(cloud, query);
}
