#pragma once

class WQUYTMediaAsset;
namespace pf {
template <typename T> class Ref;
}

// What the related-videos menu and the wait screen ask of the playback behind them.
class WQUYTPlayerControlling {
public:
    // Whether the paused video can go on where it was (not when it had less than a second left).
    virtual bool canResumePlayback() = 0;
    virtual void resumeYTPlayback() = 0;
    // From the beginning: the held video again, or the remembered list rebuilt at its position.
    virtual void playYTAssetAgain(const pf::Ref<WQUYTMediaAsset>& asset) = 0;
    // Ends the playback for good.
    virtual void abandonYTPlayback() = 0;

protected:
    ~WQUYTPlayerControlling() = default;
};
