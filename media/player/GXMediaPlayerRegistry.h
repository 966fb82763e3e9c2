#pragma once

#include "media/model/GXMediaPlayer.h"

#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <typeinfo>
#include <vector>

// One registered player class: its identity, how to make an instance, and the class operations
// by which the manager chooses it.
struct GXMediaPlayerClass {
    std::string name;
    std::function<pf::Ref<GXMediaPlayer>()> factory;
    std::function<std::vector<pf::Ref<GXMediaType>>()> contentTypes;
    std::function<bool()> allowMultiplePlayers;
    std::function<bool(const pf::Ref<GXMediaType>&)> handlesVideoForType;
};

// The player classes the shell knows, most recently registered first, with the one shared
// instance of each class that does not allow several players.
class GXMediaPlayerRegistry final : public pf::Object {
public:
    // T's class operations are its static contentTypesOfClass, allowMultiplePlayers and
    // handlesVideoForType (GXMediaPlayer's defaults unless T shadows them). A class that wires
    // itself after construction passes its own factory. A second registration of a class is
    // ignored.
    template <typename T>
        requires std::derived_from<T, GXMediaPlayer>
    void registerPlayerClass(std::function<pf::Ref<GXMediaPlayer>()> factory = {}) {
        if (!factory) factory = [] { return pf::Ref<GXMediaPlayer>(pf::make<T>()); };
        registerClass({typeid(T).name(), std::move(factory), &T::contentTypesOfClass, &T::allowMultiplePlayers,
                       &T::handlesVideoForType});
    }

    // The first class, newest first, whose types hold `type` itself (parents are not asked) and,
    // for an item with video, that plays its video; null when none does.
    const GXMediaPlayerClass* classForType(const pf::Ref<GXMediaType>& type, bool visualContent) const;
    // A new instance for a class that allows several, else the class's shared one. Its volume is
    // set to `volume` either way.
    pf::Ref<GXMediaPlayer> instanceForClass(const GXMediaPlayerClass* playerClass, float volume);

    // The player for the item at `index` (-1: none in particular) of `list`, handed the index and
    // list; null with GexloErrors 100 when no class plays it, null with the player's own error
    // when it refuses the list.
    pf::Ref<GXMediaPlayer> playerForAssetAtIndexInTrackList(int64_t index, const GXMediaPlayer::AssetList& list,
                                                            float volume, pf::Ref<pf::Error>* error);
    pf::Ref<GXMediaPlayer> playerForAssetAtIndexInCollection(int64_t index,
                                                             const pf::IRef<GXMediaCollection>& collection,
                                                             float volume, pf::Ref<pf::Error>* error);
    pf::Ref<GXMediaPlayer> playerForAsset(const pf::IRef<GXMediaAsset>& asset, float volume,
                                          pf::Ref<pf::Error>* error);
    // The instance of the class that plays `type` without video, or null.
    pf::Ref<GXMediaPlayer> playerForType(const pf::Ref<GXMediaType>& type, float volume);

    // The audio player playing in the background, or null: the wireless receiver's player while it
    // plays and the song player is stopped or paused; else the song player unless it is stopped,
    // or shows pictures of anything but a music video or podcast.
    pf::Ref<GXMediaPlayer> activeAudioPlayer(float volume);

    size_t classCount() const { return _registrations.size(); }
    // The shared instances made so far.
    std::vector<pf::Ref<GXMediaPlayer>> singletons() const {
        std::vector<pf::Ref<GXMediaPlayer>> players;
        for (const auto& [name, player] : _singletons) players.push_back(player);
        return players;
    }

private:
    void registerClass(GXMediaPlayerClass playerClass);
    // The class for the item at `index` of `list`, or null.
    const GXMediaPlayerClass* classForItemAtIndex(int64_t index, const GXMediaPlayer::AssetList& list) const;

    std::vector<GXMediaPlayerClass> _registrations;
    std::map<std::string, pf::Ref<GXMediaPlayer>> _singletons;
};
