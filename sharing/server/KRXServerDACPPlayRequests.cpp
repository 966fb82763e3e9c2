// Play and cue requests. Served so far: playing from the list the player already holds (no
// container and no query). Requests that name a container, a query or an item of a library need
// the library queries and answer 501.

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "music/KRXPlayQueue.h"
#include "platform/base/Error.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerDAAPRequestHandler.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"

#include <cstdlib>

namespace {

constexpr uint32_t kMerrowMixKind = 16;
constexpr int32_t kPlaying = 3;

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
