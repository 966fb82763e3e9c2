/*
 * Answers the requests of a remote control: it reads and sets player values, passes on transport
 * commands and describes what is playing. Requests enter through handleDACPRequest, which first
 * connects a shared library for kinds that need one and then picks a handler by request kind.
 * Handlers take their input from argumentsForURL and send their answer through respond, many as a
 * DMAP buffer. Player values are read afresh from the shared player, and the number tables for
 * setting repeat and liked states have to stay the inverse of those for reporting them.
 */
#include "sharing/server/KRXServerDACPRequestHandler.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXTransportDataProvider.h"
#include "ui/core/foundation/GXType.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "platform/base/Strings.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "radio/service/KRXRadioUtilites.h"
#include "settings/store/KRXSettingsFacade.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXServerRequestReference.h"
#include "sharing/server/KRXServerUtilites.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "sharing/server/SharedHandlerSlot.h"

#include <cmath>

namespace {

// This type is tested as a bit, while the other two are compared whole. A client type of 3 or 6
// therefore counts as a shared library, but only exactly 32 counts as the cloud.
constexpr uint32_t kSharedLibraryBit = 2;
constexpr uint32_t kCloudClientType = 32;
constexpr uint32_t kRadioClientType = 64;

SharedHandlerSlot<KRXServerDACPRequestHandler>& slot() {
    // Created on first use and never deleted, so the slot still exists while other static objects
    // are destroyed at exit.
    static auto* s = new SharedHandlerSlot<KRXServerDACPRequestHandler>;
    return *s;
}

AppContext* libraryContext() {
    // Answering never makes a media core context of its own.
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}

// A DACP number: digits with an optional sign, as the value's integer reading takes them; none
// for anything else, so that "abc" or an empty value is refused rather than read as 0.
std::optional<int64_t> integerArgument(const pf::Value& value) {
    const std::string& text = value.stringValue();
    if (text.empty()) return std::nullopt;
    size_t at = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A sign on its own is not a number.
    if (at == text.size()) return std::nullopt;
    int64_t number = 0;
    for (; at < text.size(); ++at) {
        if (text[at] < '0' || text[at] > '9') return std::nullopt;
        // The test runs before the multiplication, so the sum below cannot overflow. It allows for
        // the largest digit and is slightly strict: numbers from 9223372036854775800 upwards are
        // refused although the last few would fit. The negation at the end cannot overflow either.
        if (number > (INT64_MAX - 9) / 10) return std::nullopt;
        number = number * 10 + (text[at] - '0');
    }
    return text[0] == '-' ? -number : number;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. The searched text must not be empty, or the loop would not end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

bool isRadioItem(const GXMediaAsset* media) { return KRXServerUtilites::radioDataItemForAsset(media) != nullptr; }

// The library item behind an asset and the client type of its library (1 when it has none).
struct NowPlayingItem {
    pf::Ref<KRXDataItem> item;
    pf::Ref<KRXDataClient> client;
    uint32_t clientType = 1;
    // The default type 1 passes none of the three tests, so an item without a client does not
    // count as coming from a library.
    bool fromLibrary() const {
        return item && ((clientType & kSharedLibraryBit) || clientType == kCloudClientType ||
                        clientType == kRadioClientType);
    }
};

NowPlayingItem nowPlayingItemFor(const GXMediaAsset* media) {
    NowPlayingItem result;
    result.item = KRXServerUtilites::dataItemForAsset(media);
    if (result.item) {
        // An item that was acquired again for playing carries its library item under this key, set
        // in _handleCloudPurchasedPlayRequest. The swap comes before the client is read, so that
        // item, client and type describe the same library entry.
        if (auto original = result.item->valueForProperty("originalDataItem").objectValueAs<KRXDataItem>())
            result.item = original;
        result.client = result.item->dataClient();
        if (result.client) result.clientType = result.client->clientType();
    }
    return result;
}

// Property values are signed, while IDs use all 64 bits. The cast keeps the bits, so a stored -1
// reads as the largest unsigned number. A null item gives 0.
uint64_t unsignedProperty(const KRXDataItem* item, const char* property) {
    return item ? uint64_t(item->valueForProperty(property).intValue()) : 0;
}

// Null for a server with another kind of ID, which callers use as the sign that there is no
// lanshare to describe.
pf::Ref<KRXLNSDataServerID> lanshareServerID(const KRXDataClient* client) {
    pf::Ref<KRXDataServer> server = client ? client->dataServer() : nullptr;
    return server ? server->serverID().objectValueAs<KRXLNSDataServerID>() : nullptr;
}

uint32_t mediaKindForMediaType(const GXMediaAsset& media) {
    const GXMediaType* type = media.mediaType().get();
    if (!type) return 0;
    // Types are compared by address and not by content, which relies on each type being one shared
    // object.
    auto is = [type](const pf::Ref<GXMediaType>& other) { return type == other.get(); };
    if (is(GXMediaType::song())) return 1;
    if (is(GXMediaType::movie())) return 2;
    // Podcasts are the one case where the content matters too: 4 for audio, and 6 when there is
    // video.
    if (is(GXMediaType::podcast()) || is(GXMediaType::streamingPodcast())) return media.hasVideoContent() ? 6 : 4;
    if (is(GXMediaType::audioBook())) return 8;
    if (is(GXMediaType::musicVideo())) return 32;
    if (is(GXMediaType::TVShow())) return 64;
    if (is(GXMediaType::lumoraU())) return 0x200000;
    if (is(GXMediaType::storeRentalMovie())) return 0x8002;
    if (is(GXMediaType::storeRentalTVShow())) return 0x8040;
    if (is(GXMediaType::videoClip()) || is(GXMediaType::streamingVideo()) || is(GXMediaType::liveVideo()) ||
        is(GXMediaType::moviePreview()) || is(GXMediaType::movieTrailer()) || is(GXMediaType::ytVideo()))
        return 2;
    return 0;
}

// A DMAP container states its length before its content. The header is therefore written first,
// and its offset is kept so that it can be updated here once the content is in place.
void closeContainer(KRXDMAPBuffer* buffer, size_t offset) { (void)buffer->updateHeaderAtOffset(offset); }

}  // namespace

pf::Ref<KRXServerDACPRequestHandler> KRXServerDACPRequestHandler::sharedInstance() { return slot().get(); }

void KRXServerDACPRequestHandler::setSharedInstance(pf::Ref<KRXServerDACPRequestHandler> handler) {
    slot().set(std::move(handler));
}

// A null MIME type is passed on as a null value; the seed and station handlers use this for
// answers without a body.
void KRXServerDACPRequestHandler::respond(KRXServerRequest* request, int32_t status, const pf::Value& body,
                                          const char* mimeType, bool compressible) {
    LMServerRequestRespond(libraryContext(), request, status, pf::Value(), body,
                           mimeType ? pf::Value(mimeType) : pf::Value(), compressible, false, 0);
}

void KRXServerDACPRequestHandler::handleDACPRequest(KRXServerRequest* request) {
    // Handling a request can run long and the shared instance can be replaced meanwhile, so the
    // handler holds a reference to itself until it returns. The request gets a reference for the
    // same span.
    pf::Ref<KRXServerDACPRequestHandler> protectedThis(this);
    KRXServerRequestReference reference(request);
    const int32_t kind = LMServerRequestGetKind(request);
    // The commands return nothing, so the 204 tells the remote that the command was passed on, not
    // that the player changed.
    auto tapdeck = [&](void (KRXTapdeckManager::*command)()) {
        (KRXTapdeckManager::sharedInstance().get()->*command)();
        respond(request, 204);
    };
    // Requests that play or queue from a shared library wait for it to connect.
    // (A new radio station checks its seed first, and connects then.)
    if (kind == 401 || kind == 405 || kind == 450 || kind == 453) {
        pf::Value arguments = argumentsForRequest(request);
        const std::string& command = arguments["command"].stringValue();
        // Of the queue edits, only adding and starting a Merrow mix wait for a library here; the
        // other edits go straight to their handler.
        if (kind != 453 || command == "add" || command == "startmerrow") {
            uint64_t machineID = 0;
            const int32_t status = _connectToDataServer(request, arguments, &machineID);
            // The request has been put aside until the library connects and will then come through
            // again. Answering now would use up its one reply.
            if (status == -1) return;
            if (status != 0) return respond(request, status);
        }
    }
    switch (kind) {
    case 400: return handleControlInterfacesRequest(request);
    case 402: return handleGetPropertyRequest(request);
    case 403:
        // This handler returns its status instead of sending it, and its paths all end in a
        // nonzero status, so the remote gets its answer here.
        if (int32_t status = handleSetPropertyRequest(request)) respond(request, status);
        return;
    case 406: return tapdeck(&KRXTapdeckManager::playPause);
    case 409: return tapdeck(&KRXTapdeckManager::nextItem);
    case 410: return tapdeck(&KRXTapdeckManager::prevItem);
    case 411: return tapdeck(&KRXTapdeckManager::restartItem);
    // These kinds are acknowledged but change nothing, unlike an unknown kind, which gets 500.
    case 412: case 413: case 421: case 422: return respond(request, 204);
    case 414: return tapdeck(&KRXTapdeckManager::stop);
    case 415: return tapdeck(&KRXTapdeckManager::playResume);
    case 416: return tapdeck(&KRXTapdeckManager::play);
    case 417: return tapdeck(&KRXTapdeckManager::pause);
    case 419: return tapdeck(&KRXTapdeckManager::nextChapter);
    case 420: return tapdeck(&KRXTapdeckManager::prevChapter);
    case 423: return tapdeck(&KRXTapdeckManager::shuffleToggle);
    case 424: return tapdeck(&KRXTapdeckManager::repeatAdvance);
    case 425: return tapdeck(&KRXTapdeckManager::beginFF);
    case 426: return tapdeck(&KRXTapdeckManager::beginRW);
    case 350: return handlePlayStatusUpdateRequest(request);
    case 351: return handleLintroSourcesUpdateRequest(request);
    case 428: return handleNowPlayingArtworkRequest(request);
    case 452: return handlePlayQueueContentsRequest(request);
    case 453: return handlePlayQueueEditRequest(request);
    case 401: case 405: case 450: return handlePlayRequest(request);
    case 454: return _handleAddRadioStationRequest(request);
    default: return respond(request, 500);
    }
}

// Arguments.

pf::Value KRXServerDACPRequestHandler::argumentsForRequest(KRXServerRequest* request) {
    return argumentsForURL(LMServerRequestGetURL(request).stringValue());
}

pf::Value KRXServerDACPRequestHandler::argumentsForURL(const std::string& url) {
    pf::Value arguments = pf::Value::dictionary();
    const size_t mark = url.find('?');
    // Without a question mark the result is an empty dictionary and not null, so callers can look
    // up names without a check.
    if (mark == std::string::npos) return arguments;
    std::string query = url.substr(mark + 1);
    // A fragment is cut off first, or it would become part of the last value.
    query = query.substr(0, query.find('#'));
    for (const std::string& component : pf::split(query, "&")) {
        // The first equals sign separates name and value, and later ones belong to the value. A
        // part without one is skipped, so "a&b=1" yields just b.
        const size_t equals = component.find('=');
        if (equals == std::string::npos) continue;
        std::optional<std::string> key = pf::percentDecode(component.substr(0, equals));
        if (!key) continue;
        std::string raw = component.substr(equals + 1);
        // The query keeps its escapes because its text has a syntax of its own, in which a decoded
        // character could be taken for a separator. handlePlayRequestWithSpec decodes it when it
        // is needed as plain text.
        if (*key == "query") {
            arguments.setObjectForKey(pf::Value(raw), *key);
            continue;
        }
        // An encoded backslash in front of an apostrophe is removed while the text is still
        // encoded, so Don%5C't becomes Don't. A value that cannot be decoded is left out, and its
        // name then looks absent to the handlers.
        std::optional<std::string> value = pf::percentDecode(replaceAll(raw, "%5C'", "'"));
        if (value) arguments.setObjectForKey(pf::Value(*value), *key);
    }
    return arguments;
}

// Control interface and properties.

void KRXServerDACPRequestHandler::handleControlInterfacesRequest(KRXServerRequest* request) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t caci = buffer->addHeader("caci");
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addInt32DataToAdd("mtco", 1);
    buffer->addInt32DataToAdd("mrco", 1);
    size_t mlcl = buffer->addHeader("mlcl");
    size_t mlit = buffer->addHeader("mlit");
    buffer->addInt32DataToAdd("miid", 1);
    buffer->addInt8DataToAdd("cmik", 1);
    buffer->addInt32DataToAdd("cmpr", 0x00020002);
    buffer->addInt32DataToAdd("capr", 0x00020005);
    buffer->addInt32DataToAdd("atCV", 0x00010003);
    buffer->addInt8DataToAdd("cmsp", 1);
    buffer->addInt8DataToAdd("cmsb", 1);
    buffer->addInt8DataToAdd("aeFR", 100);
    buffer->addInt8DataToAdd("cmsv", 0);
    buffer->addInt8DataToAdd("cmsc", 1);
    buffer->addInt8DataToAdd("cass", 0);
    buffer->addInt8DataToAdd("caov", 0);
    buffer->addInt8DataToAdd("casu", 0);
    auto cloud = KRXCloudDataClient::cloudDataClient();
    // The one value in this answer that depends on the state of the box. Without a cloud client it
    // is 0.
    buffer->addInt8DataToAdd("ceSG", cloud && cloud->isFennickMerrowEnabled() ? 1 : 0);
    buffer->addInt8DataToAdd("ceDR", 1);
    buffer->addInt8DataToAdd("cmrl", 1);
    buffer->addInt64DataToAdd("ceSX", 11);
    // The containers were opened from the outside in and are closed from the inside out, so an
    // outer one is finished after everything it holds.
    closeContainer(buffer.get(), mlit);
    closeContainer(buffer.get(), mlcl);
    closeContainer(buffer.get(), caci);
    respond(request, 200, pf::Value(buffer->bufferData()));
}

void KRXServerDACPRequestHandler::handleGetPropertyRequest(KRXServerRequest* request) {
    pf::Value arguments = argumentsForRequest(request);
    auto buffer = pf::make<KRXDMAPBuffer>();
    size_t cmgt = buffer->addHeader("cmgt");
    buffer->addInt32DataToAdd("mstt", 200);
    const std::string& names = arguments["properties"].stringValue();
    // The empty list is handled apart so that no empty name is looked up; the answer then holds
    // just the status. Unknown names are skipped without an error, and the values follow in the
    // order in which the remote named them.
    for (const std::string& name : names.empty() ? std::vector<std::string>() : pf::split(names, ",")) {
        if (name == "dacp.playerstate") {
            buffer->addInt8DataToAdd("caps", int8_t(playerState()));
        } else if (name == "dacp.nowplaying") {
            addNowPlayingSpecToBuffer(buffer.get());
        } else if (name == "dacp.playingtime") {
            // A time of 0 is left out of the answer instead of being sent as 0.
            if (uint32_t remaining = KRXServerUtilites::nowPlayingRemainingTime())
                buffer->addInt32DataToAdd("cant", int32_t(remaining));
            if (uint32_t duration = KRXServerUtilites::nowPlayingDuration())
                buffer->addInt32DataToAdd("cast", int32_t(duration));
        } else if (name == "dmcp.volume") {
            buffer->addInt32DataToAdd("cmvo", int32_t(KRXServerUtilites::playerVolume()));
        } else if (name == "dacp.volumecontrollable") {
            buffer->addInt8DataToAdd("cavc", volumeControllable() ? 1 : 0);
        } else if (name == "dacp.availableshufflestates") {
            buffer->addInt32DataToAdd("caas", int32_t(availableShuffleStates()));
        } else if (name == "dacp.availablerepeatstates") {
            buffer->addInt32DataToAdd("caar", int32_t(availableRepeatStates()));
        } else if (name == "dacp.shufflestate") {
            buffer->addInt8DataToAdd("cash", int8_t(shuffleState()));
        } else if (name == "dacp.repeatstate") {
            buffer->addInt8DataToAdd("carp", int8_t(repeatState()));
        } else if (name == "dacp.fullscreenenabled") {
            buffer->addInt8DataToAdd("cafe", 0);
        } else if (name == "dacp.fullscreen") {
            buffer->addInt8DataToAdd("cafs", 0);
        } else if (name == "dacp.visualizerenabled") {
            buffer->addInt8DataToAdd("cave", 0);
        } else if (name == "dacp.visualizer") {
            buffer->addInt8DataToAdd("cavs", 0);
        }
    }
    closeContainer(buffer.get(), cmgt);
    respond(request, 200, pf::Value(buffer->bufferData()));
}

int32_t KRXServerDACPRequestHandler::handleSetPropertyRequest(KRXServerRequest* request) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    pf::IRef<GXTransportDataProvider> provider = KRXServerUtilites::transportDataProvider();
    pf::Value arguments = argumentsForRequest(request);
    static const char* const kSettable[] = {"dacp.playingtime", "dacp.shufflestate", "dacp.repeatstate", "dmcp.volume",
                                            "com.zelto.lumora.liked-state"};
    std::string property;
    // One property is set per request, and the order of the table decides which. A request with
    // both a shuffle state and a volume changes only the shuffle state.
    for (const char* name : kSettable)
        if (arguments.containsKey(name)) {
            property = name;
            break;
        }
    if (property.empty()) return 500;
    const pf::Value& value = arguments[property];
    // The five settable properties all take whole numbers, so the text is checked once here,
    // before any branch uses it.
    std::optional<int64_t> number = integerArgument(value);
    if (!number) return 500;

    if (property == "dacp.playingtime") {
        if (!player || !provider) return 500;
        const double before = provider->elapsedTime();
        // Remotes send milliseconds and the player works in seconds: 90500 becomes 90.5.
        const float target = float(uint32_t(*number)) / 1000.0f;
        // The seek goes to a keyframe near the target. The second argument tells the player
        // whether the jump leads forward from the present position.
        double time = player->keyframeTimeNearTime(target, target > before);
        // When interstitials are present, the remote's time leaves them out while the player's
        // time counts them, so the position is converted before the seek.
        pf::IRef<GXMediaAsset> media = player->media();
        if (auto* groups = dynamic_cast<const KRXInterstitialGroupProvider*>(media.get());
            groups && !groups->interstitials().empty())
            time = groups->grossTimeForNetTime(time);
        player->setElapsedTime(time);
        // Success is judged by whether the position has changed, which is why it was noted before
        // the seek.
        return provider->elapsedTime() != before ? 204 : 500;
    }
    if (property == "dacp.shufflestate") {
        if (*number != 0 && *number != 1) return 500;
        // Without a player there is nothing to change, but the request still counts as done.
        if (player) player->setShufflePlayback(*number == 1);
        return 204;
    }
    if (property == "dacp.repeatstate") {
        // The same mapping as applyRepeatState on the play path, and the inverse of repeatState.
        // State 1 sets mode 2, which is later reported as 1 again. The setting is stored even when
        // there is no player.
        static const int32_t kPlayerMode[] = {0, 2, 1};
        if (*number < 0 || *number > 2) return 500;
        if (player) player->setRepeatMode(kPlayerMode[*number]);
        KRXSettingsFacade::sharedInstance()->setMusicRepeatMode(kPlayerMode[*number]);
        return 204;
    }
    if (property == "dmcp.volume") {
        // The user decides whether remotes set the music volume; a remote does not turn it on.
        if (!volumeControllable()) return 403;
        // The permission is checked before the range, so a remote that may not set the volume gets
        // 403 for an out-of-range number too. Accepted values are scaled to the player's range: 35
        // becomes 0.35.
        if (*number < 0 || *number > 100) return 400;
        if (player) player->setVolume(float(uint32_t(*number)) / 100.0f);
        return 204;
    }
    return _handleSetLikedStateRequest(request, value);
}

int32_t KRXServerDACPRequestHandler::_handleSetLikedStateRequest(KRXServerRequest* request, const pf::Value& value) {
    const uint64_t database = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetDatabaseSpec(request));
    const uint64_t itemID = KRXServerDAAPRequestHandler::idFromCriteriaList(LMServerRequestGetItemSpec(request));
    pf::Ref<KRXDataItem> radioItem = KRXServerUtilites::nowPlayingRadioDataItem();
    // The request must name the radio track that is playing now. If the track has changed in the
    // meantime the IDs differ, and the state is refused instead of being applied to the wrong
    // track.
    if (!radioItem || database != 2 || itemID != unsignedProperty(radioItem.get(), kKRXDataPropertyID)) return 400;
    std::optional<int64_t> liked = integerArgument(value);
    if (!liked || *liked < 1 || *liked > 3) return 400;
    pf::Ref<KRXDataClient> radio = KRXRadioDataClientInterface::radioDataClient();
    auto station = radio ? radio->valueForKey("currentPlayingStation").objectValueAs<KRXDataCollection>() : nullptr;
    // The station itself has to permit likes, and without a current station there is nothing to
    // ask, so both cases are refused.
    if (!station || !station->valueForProperty(kKRXDataPropertyLikesEnabled).boolValue()) return 400;
    const int32_t state = _radioLikedStateForDAAPLikedState(int32_t(*liked));
    // The state is submitted first. If that succeeds and the state is -1, which a remote sends as
    // 3, playback moves on to the next track. The other states leave playback alone.
    if (KRXRadioUtilites::submitLikeQueryForTrackLikedState(radioItem, state) && state == -1)
        if (auto player = KRXTapdeckManagerInterface::sharedTouchablePlayer()) player->nextMedia();
    return 204;
}

bool KRXServerDACPRequestHandler::volumeControllable() {
    return KRXSettingsFacade::sharedInstance()->musicVolumeControlEnabled();
}

// Player values.

uint8_t KRXServerDACPRequestHandler::playerState() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    // No player is reported like player state 0. The switch below folds the remaining states into
    // few numbers: state 3, which the play path sets to start playback, becomes 4, and a state it
    // does not know becomes 0.
    if (!player) return 2;
    const int32_t state = player->playerState();
    switch (state) {
    case 2: return 1;
    case 0: return 2;
    case 1: return 3;
    case 3: return 4;
    case 4: case 5: case 6: case 10: case 11: case 12: return 5;
    case 7: case 8: case 9: case 13: case 14: case 15: return 6;
    default: return 0;
    }
}

uint8_t KRXServerDACPRequestHandler::shuffleState() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    return player && player->shufflePlayback() ? 1 : 0;
}

uint8_t KRXServerDACPRequestHandler::repeatState() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player) return 0;
    // The inverse of the table in handleSetPropertyRequest: mode 2 is state 1 and mode 1 is state
    // 2.
    switch (player->repeatMode()) {
    case 1: return 2;
    case 2: return 1;
    default: return 0;
    }
}

uint32_t KRXServerDACPRequestHandler::availableShuffleStates() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player) return 0;
    // A radio track is treated like a player that cannot shuffle, even if the player could.
    return player->supportsShufflePlayback() && !isRadioItem(player->media().get()) ? 2 : 1;
}

uint32_t KRXServerDACPRequestHandler::availableRepeatStates() {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player) return 0;
    return player->supportsRepeatModes() && !isRadioItem(player->media().get()) ? 6 : 1;
}

uint32_t KRXServerDACPRequestHandler::nowPlayingMediaKind() {
    return mediaKindForMedia(KRXServerUtilites::nowPlayingAsset().get());
}

uint32_t KRXServerDACPRequestHandler::mediaKindForMedia(const GXMediaAsset* media) {
    if (!media) return 0;
    NowPlayingItem item = nowPlayingItemFor(media);
    // The library's own data type comes first because it describes the item itself. When it gives
    // no kind, or the item is from radio or has no library, the asset's media type decides.
    if (item.item && ((item.clientType & kSharedLibraryBit) || item.clientType == kCloudClientType))
        if (uint32_t kind = KRXDAAPMediaKindForDataType(
                item.item->valueForProperty(kKRXDataPropertyMediaType).objectValueAs<KRXDataType>().get())) return kind;
    return mediaKindForMediaType(*media);
}

// Liked states.

int32_t KRXServerDACPRequestHandler::_daapLikedStateForDataItem(const KRXDataItem* item) {
    // A missing item counts as state 0, which is reported as 1.
    return _daapLikedStateForRadioLikedState(item ? int32_t(item->valueForProperty(kKRXDataPropertyLiked).intValue()) : 0);
}

// The inverse of _radioLikedStateForDAAPLikedState: -1 and 3 belong together, as do 1 and 2, and 0
// and 1. Both functions send unknown values to the neutral state, so a change in one needs the
// same change in the other.
int32_t KRXServerDACPRequestHandler::_daapLikedStateForRadioLikedState(int32_t state) {
    switch (state) {
    case -1: return 3;
    case 1: return 2;
    default: return 1;
    }
}

int32_t KRXServerDACPRequestHandler::_radioLikedStateForDAAPLikedState(int32_t state) {
    switch (state) {
    case 2: return 1;
    case 3: return -1;
    default: return 0;
    }
}

// The now-playing description.

void KRXServerDACPRequestHandler::addNowPlayingSpecToBuffer(KRXDMAPBuffer* buffer) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    pf::IRef<GXMediaAsset> media = player ? player->media() : nullptr;
    NowPlayingItem now = nowPlayingItemFor(media.get());
    // The identifying fields are written for library items alone. Titles and times further down
    // come from the asset, so other media are still described to the remote.
    if (now.fromLibrary()) {
        const KRXDataItem* item = now.item.get();
        const bool shared = (now.clientType & kSharedLibraryBit) != 0;
        const uint64_t container = unsignedProperty(item, kKRXDataPropertyPlaylistID);
        const uint64_t containerItem = unsignedProperty(item, kKRXDataPropertyPlaylistItemID);
        pf::Ref<KRXLNSDataServerID> serverID = lanshareServerID(now.client.get());
        const uint32_t sharedDatabase = serverID ? uint32_t(serverID->databaseID()) : 0;
        size_t canp = buffer->addHeader("canp");
        // This older form has room for 32 bits per number, so larger IDs lose their upper half.
        // Items of the box's own libraries are written as four zeros here and identified fully in
        // the next container.
        if (shared) {
            buffer->addRawInt32(int32_t(sharedDatabase));
            buffer->addRawInt32(int32_t(uint32_t(container)));
            buffer->addRawInt32(int32_t(uint32_t(containerItem)));
            buffer->addRawInt32(int32_t(uint32_t(unsignedProperty(item, kKRXDataPropertyDAAPItemID))));
        } else {
            for (int i = 0; i < 4; ++i) buffer->addRawInt32(0);
        }
        closeContainer(buffer, canp);
        // The same four values in 64 bits: database, container, container item and item. For the
        // cloud and radio the database is 3 for a rental, 1 for other cloud items and 2 for radio,
        // the numbers that handlePlayOrCueRequest accepts back. Shared items go by their DAAP ID,
        // the others by their own.
        uint64_t database = 0, itemID = 0;
        if (shared) {
            database = sharedDatabase;
            itemID = unsignedProperty(item, kKRXDataPropertyDAAPItemID);
        } else {
            if (now.clientType == kCloudClientType)
                database = item->valueForProperty(kKRXDataPropertyIsRental).boolValue() ? 3 : 1;
            else
                database = 2;
            itemID = unsignedProperty(item, kKRXDataPropertyID);
        }
        size_t capl = buffer->addHeader("capl");
        buffer->addRawInt64(int64_t(database));
        buffer->addRawInt64(int64_t(container));
        buffer->addRawInt64(int64_t(containerItem));
        buffer->addRawInt64(int64_t(itemID));
        closeContainer(buffer, capl);
        // A server ID can only have been found through the client and its server, so both can be
        // used here without another check.
        if (serverID) {
            pf::Ref<KRXDataServer> server = now.client->dataServer();
            buffer->addStrDataToAdd("cmbd", server->name());
            buffer->addStrDataToAdd("cmbs", serverID->serviceName());
            buffer->addStrDataToAdd("cmbt", serverID->serviceType());
            buffer->addStrDataToAdd("cmbm", serverID->serviceDomain());
        }
        pf::Value album = item->valueForProperty(kKRXDataPropertyAlbumIDForItem);
        if (!album.isNull()) buffer->addInt64DataToAdd("asai", album.intValue());
    }
    if (media) {
        if (auto title = media->title()) buffer->addStrDataToAdd("cann", *title);
        if (auto artist = media->artist()) buffer->addStrDataToAdd("cana", *artist);
        if (auto album = KRXServerUtilites::albumForMedia(media.get())) buffer->addStrDataToAdd("canl", *album);
        if (auto genre = media->primaryGenre().objectValueAs<GXType>())
            buffer->addStrDataToAdd("cang", genre->typeString());
        auto secondScreen = media->secondScreenURL();
        auto assetID = media->assetID();
        // The property list is sent when at least one of its two entries exists, and it holds just
        // the entries that do.
        if (secondScreen || assetID) {
            pf::Value plist = pf::Value::dictionary();
            if (secondScreen) plist.setObjectForKey(pf::Value(*secondScreen), "url");
            if (assetID) plist.setObjectForKey(pf::Value(*assetID), "id");
            if (auto data = pf::dataWithPropertyList(plist, pf::PropertyListFormat::Binary))
                buffer->addDataDataToAdd("ceSD", *data);
        }
    }
    const uint32_t kind = nowPlayingMediaKind();
    if (kind) {
        buffer->addInt32DataToAdd("cmmk", int32_t(kind));
        // The mask picks out plain songs from the cloud: kind 1 leaves 1 and gets the flag, an
        // audio podcast leaves 4, a rental movie 0x8000 and a music video 0, so none of these do.
        if (now.item && now.clientType == kCloudClientType && (kind & 0x21A005) == 1) buffer->addInt8DataToAdd("ceGS", 1);
    }
    buffer->addInt8DataToAdd("casc", KRXServerUtilites::isNowPlayingAssetScrubbable() ? 1 : 0);
    pf::Ref<KRXDataItem> radioItem = KRXServerUtilites::radioDataItemForAsset(media.get());
    // Media that is not radio ends here with a fixed value; the fields below describe a radio
    // track and its station.
    if (!radioItem) {
        buffer->addInt8DataToAdd("caks", 6);
        return;
    }
    auto radio = KRXRadioDataClient::radioDataClient();
    pf::Ref<KRXDataCollection> station = radio ? radio->currentPlayingStation() : nullptr;
    // The liked state is sent only when the station permits likes, the same condition that
    // _handleSetLikedStateRequest applies, so a remote is not offered a choice that would be
    // refused.
    if (station && station->valueForProperty(kKRXDataPropertyLikesEnabled).boolValue()) {
        buffer->addInt8DataToAdd("aels", int8_t(_daapLikedStateForDataItem(radioItem.get())));
        buffer->addInt8DataToAdd("aelb", 1);
    }
    if (radioItem->valueForProperty(kKRXDataPropertyRadioAssetIsAd).boolValue()) buffer->addInt8DataToAdd("aead", 1);
    // Whether a track may be skipped depends on how far it has played, so the answer can change
    // during one track. Without a radio client it counts as not skippable.
    const bool canSkip = radio && radio->canSkipTrackWithElapsedTimeDuration(radioItem, player->elapsedTime(),
                                                                           player->duration());
    if (station) buffer->addStrDataToAdd("ceNR", station->valueForProperty(kKRXDataPropertyName).stringValue());
    buffer->addInt8DataToAdd("caks", canSkip ? 2 : 1);
}
