#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/base/Object.h"

#include <utility>

// The player manager as framework code sees it: one player that is both the active and the video
// player (or none), installed for the double's lifetime; presenting does nothing.
template <typename Player = GXMediaPlayer>
class OnePlayerManager final : public GXMediaPlayerManagerInterface {
public:
    explicit OnePlayerManager(pf::Ref<Player> p = nullptr) : player(std::move(p)), _previous(shared()) { setShared(this); }
    ~OnePlayerManager() { setShared(_previous); }
    OnePlayerManager(const OnePlayerManager&) = delete;
    OnePlayerManager& operator=(const OnePlayerManager&) = delete;

    pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return player; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}

    pf::Ref<Player> player;

private:
    GXMediaPlayerManagerInterface* _previous;
};
