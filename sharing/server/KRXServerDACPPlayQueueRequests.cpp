// The play queue as remote apps see and edit it. Remotes count the items after the current one
// from 1; the play queue's Up Next positions count from 0.

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "music/KRXPlayQueue.h"
#include "platform/base/Format.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLog.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerUtilites.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXType.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>

namespace {

constexpr uint32_t kSharedLibraryBit = 2;
constexpr uint32_t kCloudClientType = 32;

// A whole decimal number, or none.
std::optional<int64_t> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (!end || *end != '\0') return std::nullopt;
    return int64_t(value);
}

// The number of items after the current one: the range of remote positions.
int64_t itemsAfterCurrent() {
    auto playlist = KRXPlayQueue::_playlist();
    return playlist ? std::max<int64_t>(0, playlist->count() - playlist->mediaIndex() - 1) : 0;
}

bool inRange(int64_t position, int64_t last) { return position >= 1 && position <= last; }

void addNonEmpty(KRXDMAPBuffer* buffer, const char* code, const std::optional<std::string>& text) {
    if (text && !text->empty()) buffer->addStrDataToAdd(code, *text);
}

void addQueueItem(KRXDMAPBuffer* buffer, const pf::IRef<GXMediaAsset>& asset, int32_t position, uint32_t queued,
                  bool withLibraryIDs) {
    size_t item = buffer->addHeader("mlit");
    addNonEmpty(buffer, "ceQn", asset->title());
    addNonEmpty(buffer, "ceQa", KRXServerUtilites::albumForMedia(asset.get()));
    addNonEmpty(buffer, "ceQr", asset->artist());
    if (auto genre = asset->primaryGenre().objectValueAs<GXType>()) addNonEmpty(buffer, "ceQg", genre->typeString());
    if (pf::Ref<KRXDataItem> data = KRXServerUtilites::dataItemForAsset(asset.get())) {
        pf::Ref<KRXDataClient> client = data->dataClient();
        const uint32_t type = client ? client->clientType() : 0;
        pf::Value album = data->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        if (!album.isNull()) buffer->addInt64DataToAdd("asai", album.intValue());
        if (uint32_t kind = KRXServerDACPRequestHandler::mediaKindForMedia(asset.get())) {
            buffer->addInt32DataToAdd("cmmk", int32_t(kind));
            if (type == kCloudClientType && (kind & 0x21A005) == 1) buffer->addInt8DataToAdd("ceGS", 1);
        }
        const bool cloud = type == kCloudClientType, shared = (type & kSharedLibraryBit) != 0;
        if (withLibraryIDs && (cloud || shared)) {
            pf::Ref<KRXDataServer> server = client->dataServer();
            auto serverID = server ? server->serverID().objectValueAs<KRXLNSDataServerID>() : nullptr;
            const uint64_t database = cloud ? 1 : (serverID ? serverID->databaseID() : 0);
            const uint64_t itemID =
                uint64_t(data->valueForProperty(cloud ? kKRXDataPropertyID : kKRXDataPropertyDAAPItemID).intValue());
            if (shared && serverID && !serverID->serviceName().empty()) {
                buffer->addStrDataToAdd("canv", serverID->serviceName());
                buffer->addStrDataToAdd("cany", "_lanshare._tcp.");
            }
            size_t ceQs = buffer->addHeader("ceQs");
            buffer->addRawInt32(cloud ? 0 : int32_t(uint32_t(database)));
            buffer->addRawInt32(0);
            buffer->addRawInt32(0);
            buffer->addRawInt32(cloud ? 0 : int32_t(uint32_t(itemID)));
            (void)buffer->updateHeaderAtOffset(ceQs);
            size_t ceQL = buffer->addHeader("ceQL");
            buffer->addRawInt64(int64_t(database));
            buffer->addRawInt64(0);
            buffer->addRawInt64(0);
            buffer->addRawInt64(int64_t(itemID));
            (void)buffer->updateHeaderAtOffset(ceQL);
        }
    }
    buffer->addInt32DataToAdd("ceQI", position);
    buffer->addInt8DataToAdd("ceMQ", uint32_t(position) < queued ? 1 : 0);
    (void)buffer->updateHeaderAtOffset(item);
}

void addSection(KRXDMAPBuffer* buffer, int32_t first, int32_t count, int32_t kind,
                const std::function<void()>& extra = {}) {
    size_t section = buffer->addHeader("mlit");
    buffer->addInt32DataToAdd("ceQi", first);
    buffer->addInt32DataToAdd("ceQm", count);
    buffer->addInt32DataToAdd("ceQk", kind);
    if (extra) extra();
    (void)buffer->updateHeaderAtOffset(section);
}

}  // namespace

bool KRXServerDACPRequestHandler::_nowPlayingAssetSupportsPlayQueue() {
    pf::Ref<KRXDataItem> item = KRXServerUtilites::dataItemForAsset(KRXServerUtilites::nowPlayingAsset().get());
    pf::Ref<KRXDataClient> client = item ? item->dataClient() : nullptr;
    if (!client) return false;
    const uint32_t type = client->clientType();
    return type == kCloudClientType || (type & kSharedLibraryBit) != 0;
}

bool KRXServerDACPRequestHandler::clientSharingVersionIsAtLeast(KRXServerRequest* request, int major, int minor) {
    const std::string version = LMServerRequestGetClientSharingVersion(request).stringValue();
    const size_t dot = version.find('.');
    const int clientMajor = std::atoi(version.substr(0, dot).c_str());
    const int clientMinor = dot == std::string::npos ? 0 : std::atoi(version.substr(dot + 1).c_str());
    return clientMajor > major || (clientMajor == major && clientMinor >= minor);
}

void KRXServerDACPRequestHandler::handlePlayQueueContentsRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    const int64_t span = wholeNumber(arguments["span"].stringValue()).value_or(0);
    const int64_t limit = span < 0 ? -span : span;
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t ceQR = buffer->addHeader("ceQR");
    buffer->addInt32DataToAdd("mstt", 200);
    if (_nowPlayingAssetSupportsPlayQueue()) {
        uint32_t queued = 0;
        KRXPlayQueueTrackList::MediaList upNext = KRXPlayQueue::upNext(&queued).value_or(KRXPlayQueueTrackList::MediaList());
        const int32_t listed = int32_t(upNext.size()), hand = int32_t(queued);
        buffer->addInt32DataToAdd("ceNQ", hand);
        size_t mlcl = buffer->addHeader("mlcl");
        size_t ceQS = buffer->addHeader("ceQS");
        addSection(buffer.get(), 0, 1, 1);
        if (hand != 0)
            addSection(buffer.get(), 1, hand, 2, [&] {
                auto next = KRXPlayQueue::playingNext();
                addNonEmpty(buffer.get(), "ceQh", next ? next->title() : std::nullopt);
            });
        if (hand != listed)
            addSection(buffer.get(), hand + 1, listed - hand, 3, [&] {
                buffer->addStrDataToAdd("ceQl", pf::format(GXLocalizedString("QueueBackTo"),
                                                           KRXPlayQueue::playlistName().value_or("")));
            });
        (void)buffer->updateHeaderAtOffset(ceQS);
        const KRXPlayQueueTrackList::MediaList items =
            span < 0 ? KRXPlayQueue::previouslyPlayedItems().value_or(KRXPlayQueueTrackList::MediaList()) : upNext;
        const bool withLibraryIDs = clientSharingVersionIsAtLeast(request, 1, 2);
        for (int64_t k = 0; k < int64_t(items.size()) && k <= limit; ++k)
            if (items[size_t(k)]) addQueueItem(buffer.get(), items[size_t(k)], int32_t(k), queued, withLibraryIDs);
        (void)buffer->updateHeaderAtOffset(mlcl);
    }
    (void)buffer->updateHeaderAtOffset(ceQR);
    respond(request, 200, pf::Value(buffer->bufferData()));
}

void KRXServerDACPRequestHandler::handlePlayQueueEditRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    const std::string& command = arguments["command"].stringValue();
    // Adding and mixes need the play requests, which are not served yet.
    if (command == "add" || command == "startmerrow") return respond(request, 501);
    if (!_nowPlayingAssetSupportsPlayQueue()) {
        _KRXLog(4, "GXSystemLog",
                "KRXServerDACPRequestHandler: Play queue edit commands not supported when playing non cloud or "
                "lanshare tracks.");
        return respond(request, 400);
    }
    int32_t status;
    if (command == "remove")
        status = handlePlayQueueEditRemoveRequest(arguments);
    else if (command == "move")
        status = handlePlayQueueEditMoveRequest(arguments);
    else if (command == "clear")
        status = handlePlayQueueEditClearRequest(arguments);
    else if (command == "playnow")
        status = handlePlayQueueEditPlayNowRequest(arguments);
    else {
        _KRXLog(4, "GXSystemLog", "KRXServerDACPRequestHandler: Unhandled playqueue edit command [%@].",
                pf::Value(command));
        status = 400;
    }
    respond(request, status);
}

int32_t KRXServerDACPRequestHandler::handlePlayQueueEditRemoveRequest(const pf::Value& arguments) {
    const std::string& list = arguments["items"].stringValue();
    const int64_t last = itemsAfterCurrent();
    // Every position is checked before any goes, and they go from the end so that the earlier
    // ones still name the items the remote saw.
    std::set<int64_t, std::greater<>> positions;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::optional<int64_t> position = wholeNumber(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!position || !inRange(*position, last)) return 400;
        positions.insert(*position);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    for (int64_t position : positions) KRXPlayQueue::removeQueuedAssetAtIndex(uint32_t(position - 1));
    return 204;
}

int32_t KRXServerDACPRequestHandler::handlePlayQueueEditMoveRequest(const pf::Value& arguments) {
    const pf::Value& parameters = arguments["edit-params"];
    std::string text = parameters.stringValue();
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return 204;
    text = text.substr(colon + 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        _KRXLog(4, "DAAPServer", "Q MOVE: We received a move pair without a comma-separated pair (%@). Failing.",
                pf::Value(text));
        return 500;
    }
    std::optional<int64_t> from = wholeNumber(text.substr(0, comma)), to = wholeNumber(text.substr(comma + 1));
    const int64_t last = itemsAfterCurrent();
    if (!from || !to || !inRange(*from, last) || !inRange(*to, last)) return 400;
    if (*from != *to) KRXPlayQueue::moveObjectAtIndexToIndex(uint32_t(*from), uint32_t(*to < *from ? *to + 1 : *to));
    return 204;
}

int32_t KRXServerDACPRequestHandler::handlePlayQueueEditClearRequest(const pf::Value& arguments) {
    const std::string& mode = arguments["mode"].stringValue();
    if (mode.empty()) return 204;
    char* end = nullptr;
    const long value = std::strtol(mode.c_str(), &end, 16);
    if (!end || *end != '\0') return 204;
    if (value == 3) {
        KRXPlayQueue::clearBackToItems();
    } else if (value == 2) {
        KRXPlayQueue::purge();
    } else if (value == 0) {
        auto* manager = GXMediaPlayerManagerInterface::shared();
        if (auto player = manager ? manager->activePlayer() : nullptr) player->setStateWithError(0, nullptr);
    }
    return 204;
}

int32_t KRXServerDACPRequestHandler::handlePlayQueueEditPlayNowRequest(const pf::Value& arguments) {
    const std::string& index = arguments["index"].stringValue();
    if (index.empty()) return 204;
    std::optional<int64_t> position = wholeNumber(index);
    if (!position || !inRange(*position, itemsAfterCurrent())) return 400;
    KRXPlayQueue::playExistingQueueAssetAtIndex(uint32_t(*position - 1));
    return 204;
}
