#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaType.h"

#include <vector>

// The player of audio a sender streams to the box. The receiver service plays the sound itself;
// this player stands for it among the shell's players, so that screens and remotes can show and
// steer it. The receiver agent tells it when the stream starts and stops and hands on the
// sender's metadata and progress. One instance, through the player manager's
// melviraAudioPlayer(), once its class is registered. Main thread.
class VQMelviraPlayer : public GXMediaPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::melvira()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return false; }

    virtual void started() = 0;
    // Leaves a paused stream alone: the sender may resume it.
    virtual void stopped() = 0;
    virtual void updateMetaData(const pf::Value& metadata) = 0;
    virtual void updateProgressDuration(double elapsed, double duration) = 0;
};
