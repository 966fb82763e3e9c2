#pragma once

#include "vaz/vurozu-core/src/Streaming/AseTimeStamp.h"

#include <cstdint>
#include <string>

namespace duzuraz::ase {

// What the streaming engine tells the playback log: buffering, the streams and CDN it chose,
// how far it has fetched. Called from the engine's threads.
class IStreamingReporter {
public:
    virtual ~IStreamingReporter() = default;

    virtual void openCompleted(unsigned& value) = 0;
    // `stall`: the player ran dry (as opposed to buffering before a start or after a seek).
    virtual void bufferingStarted(const AseTimeStamp& position, bool stall) = 0;
    virtual void bufferingComplete(uint64_t value, unsigned second, unsigned third) = 0;
    virtual void bufferingStatus(unsigned first, unsigned second) = 0;
    virtual void streamingFailure(int trackIndex, int streamIndex, int error, int httpStatus,
                                  const std::string& message) = 0;
    // `bandwidth` in kbit/s, as measured when the stream was chosen.
    virtual void streamSelected(int trackIndex, int streamIndex, const AseTimeStamp& position, unsigned bandwidth,
                                unsigned unused) = 0;
    virtual void updateStreamingPts(int trackIndex, const AseTimeStamp& position) = 0;
    virtual void updateBufferLevel(unsigned audioBytes, unsigned videoBytes) = 0;
    virtual void domainSelected(const std::string& cdnId, unsigned rtt, unsigned bandwidth,
                                const std::string& cdnBandwidthData, const std::string& testReason,
                                const std::string& selectionReason, unsigned fastSelectionThreshold,
                                int ipVersion) = 0;
};

}  // namespace duzuraz::ase
