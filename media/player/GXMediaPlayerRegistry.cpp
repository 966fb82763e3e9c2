#include "media/player/GXMediaPlayerRegistry.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaCollection.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "platform/base/Error.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>

namespace {

constexpr int32_t kNoPlayerForItem = 100;

bool isLumoraExtra(const pf::Ref<GXMediaType>& type) {
    return type == GXMediaType::lumoraExtras() || type == GXMediaType::lumoraLP();
}

pf::Ref<GXMediaPlayer> fail(pf::Ref<pf::Error>* error) {
    if (error) *error = errorWithGXError(kNoPlayerForItem);
    return nullptr;
}

}  // namespace

void GXMediaPlayerRegistry::registerClass(GXMediaPlayerClass playerClass) {
    auto same = [&](const GXMediaPlayerClass& c) { return c.name == playerClass.name; };
    if (std::any_of(_registrations.begin(), _registrations.end(), same)) return;
    _registrations.insert(_registrations.begin(), std::move(playerClass));
}

const GXMediaPlayerClass* GXMediaPlayerRegistry::classForType(const pf::Ref<GXMediaType>& type,
                                                              bool visualContent) const {
    if (!type) return nullptr;
    for (const GXMediaPlayerClass& c : _registrations) {
        std::vector<pf::Ref<GXMediaType>> types = c.contentTypes();
        if (std::find(types.begin(), types.end(), type) == types.end()) continue;
        if (visualContent && !c.handlesVideoForType(type)) continue;
        return &c;
    }
    return nullptr;
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::instanceForClass(const GXMediaPlayerClass* playerClass, float volume) {
    if (!playerClass) return nullptr;
    pf::Ref<GXMediaPlayer> player;
    if (playerClass->allowMultiplePlayers()) {
        player = playerClass->factory();
    } else if (auto found = _singletons.find(playerClass->name); found != _singletons.end()) {
        player = found->second;
    } else {
        player = playerClass->factory();
        _singletons.emplace(playerClass->name, player);
    }
    if (player) player->setVolume(volume);
    return player;
}

const GXMediaPlayerClass* GXMediaPlayerRegistry::classForItemAtIndex(int64_t index,
                                                                     const GXMediaPlayer::AssetList& list) const {
    if (list.empty()) return nullptr;
    const int64_t last = static_cast<int64_t>(list.size()) - 1;
    pf::IRef<GXMediaAsset> item = list[static_cast<size_t>(index == -1 ? 0 : std::clamp<int64_t>(index, 0, last))];
    if (!item) return nullptr;
    pf::Ref<GXMediaType> type = item->mediaType();
    // Asked for no item in particular, a list that opens with extras is played for its feature.
    if (index == -1 && isLumoraExtra(type)) {
        auto feature = std::find_if(list.begin(), list.end(), [](const pf::IRef<GXMediaAsset>& a) {
            return a && !isLumoraExtra(a->mediaType());
        });
        // Extras alone are of no type any player plays.
        if (feature == list.end()) return nullptr;
        item = *feature;
        type = item->mediaType();
    }
    return classForType(type, item->hasVideoContent());
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::playerForAssetAtIndexInTrackList(int64_t index,
                                                                                const GXMediaPlayer::AssetList& list,
                                                                                float volume,
                                                                                pf::Ref<pf::Error>* error) {
    pf::Ref<GXMediaPlayer> player = instanceForClass(classForItemAtIndex(index, list), volume);
    if (!player) return fail(error);
    return player->setMediaAtIndexInTrackList(index, list, error) ? player : nullptr;
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::playerForAssetAtIndexInCollection(
    int64_t index, const pf::IRef<GXMediaCollection>& collection, float volume, pf::Ref<pf::Error>* error) {
    if (!collection) return fail(error);
    pf::Ref<GXMediaPlayer> player = instanceForClass(classForItemAtIndex(index, collection->mediaAssets()), volume);
    if (!player) return fail(error);
    return player->setMediaAtIndexInCollection(index, collection, error) ? player : nullptr;
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::playerForAsset(const pf::IRef<GXMediaAsset>& asset, float volume,
                                                             pf::Ref<pf::Error>* error) {
    if (!asset) return fail(error);
    return playerForAssetAtIndexInTrackList(0, {asset}, volume, error);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::playerForType(const pf::Ref<GXMediaType>& type, float volume) {
    return instanceForClass(classForType(type, false), volume);
}

pf::Ref<GXMediaPlayer> GXMediaPlayerRegistry::activeAudioPlayer(float volume) {
    pf::Ref<GXMediaPlayer> melvira = playerForType(GXMediaType::melvira(), volume);
    pf::Ref<GXMediaPlayer> audio = playerForType(GXMediaType::song(), volume);
    const int32_t audioState = audio ? audio->playerState() : kGXMediaPlayerStateStopped;
    if (melvira && melvira->playerState() != kGXMediaPlayerStateStopped && audioState < kGXMediaPlayerStateLoading)
        return melvira;
    if (audioState == kGXMediaPlayerStateStopped) return nullptr;
    if (!audio->playingVisualContent()) return audio;
    pf::IRef<GXMediaAsset> item = audio->media();
    pf::Ref<GXMediaType> type = item ? item->mediaType() : nullptr;
    const bool listened = type && (type->isKindOfMediaType(GXMediaType::musicVideo().get()) ||
                                   type->isKindOfMediaType(GXMediaType::podcast().get()) ||
                                   type->isKindOfMediaType(GXMediaType::streamingPodcast().get()));
    return listened ? audio : nullptr;
}
