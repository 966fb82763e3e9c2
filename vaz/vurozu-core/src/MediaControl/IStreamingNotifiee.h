#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <string>

namespace duzuraz::ase {
struct BwEntry;
}

namespace duzuraz::mediacontrol {

// What the platform's player reports about the title it plays, passed by the facade into the
// playback session: position, stream switches, buffering, failures and the network in use.
class IStreamingNotifiee {
public:
    virtual ~IStreamingNotifiee() = default;

    // The player's position in milliseconds.
    virtual void updatePts(uint32_t ms, bool flag) = 0;
    virtual void streamSelected(int trackIndex, int streamIndex) = 0;
    virtual void bufferingComplete(unsigned value, double rate) = 0;
    virtual void speedTestComplete() = 0;
    virtual void audioTrackSwitchComplete() = 0;
    virtual void startplayFailure(DZErrors code, const std::string& message) = 0;
    virtual void streamingFailure(DZErrors code, const std::string& message) = 0;
    // The player stalls at `ms`; `flag` clear for a stall during playback.
    virtual void buffering(uint32_t ms, bool flag) = 0;
    virtual void subtitlesLoaded() = 0;
    virtual void subtitlesLoadedFailure(DZErrors code) = 0;
    // The network as JSON text: "nettype", "netspec", "mcc", "mnc", "carrier".
    virtual void networkSelection(const std::string& json) = 0;
    virtual void aggregateTrace(const ase::BwEntry& entry) = 0;
};

}  // namespace duzuraz::mediacontrol
