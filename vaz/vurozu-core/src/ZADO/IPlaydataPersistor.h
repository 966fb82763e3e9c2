#pragma once

#include "vaz/vurozu-core/src/Base/Ticks.h"
#include "vaz/vurozu-core/src/MediaControl/IMediaControl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace duzuraz::zado {

class HeartbeatRequest;
class IZadoHandler;

// What the media control tells about a playback, turned into the report the service receives.
class IPlaydataPersistor {
public:
    virtual ~IPlaydataPersistor() = default;
    // A new report for the title; a report still running is dropped unsent.
    virtual void start(uint32_t movieId, const Ticks& startPosition) = 0;
    virtual void updateStartTime(const Ticks& startPosition) = 0;
    // Time played from one downloadable since the last update, and where playback is now.
    virtual void update(mediacontrol::IMediaControl::StreamType type, const std::string& downloadableId,
                        const Ticks& playedTime, const Ticks& currentPosition) = 0;
    // The running report ends at `position` and goes to the service.
    virtual void end(const Ticks& position) = 0;
    // Tries the waiting reports now, waiting about a second at most.
    virtual void retrySend() = 0;
    // Forgets every report, running, waiting and stored.
    virtual void clear() = 0;
    // The running report ends at `position` and is sent through `handler`; a new one for the same
    // title goes on from there.
    virtual void transition(std::shared_ptr<IZadoHandler> handler, const Ticks& position) = 0;
    // A heartbeat of the running report; none when no report runs.
    virtual std::shared_ptr<HeartbeatRequest> createHeartbeatRequest() = 0;
};

}  // namespace duzuraz::zado
