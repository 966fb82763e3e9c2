#pragma once

#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"

#include <string>
#include <vector>

namespace vaztest {

// A playdata persistor that only notes the updates and clears it is given.
class RecordingPersistor : public duzuraz::zado::IPlaydataPersistor {
public:
    using StreamType = duzuraz::mediacontrol::IMediaControl::StreamType;
    struct Update {
        StreamType type;
        std::string id;
        duzuraz::Ticks duration;
        duzuraz::Ticks position;
    };

    void start(uint32_t, const duzuraz::Ticks&) override {}
    void updateStartTime(const duzuraz::Ticks& start) override { startTimes.push_back(start); }
    void update(StreamType type, const std::string& id, const duzuraz::Ticks& duration,
                const duzuraz::Ticks& position) override {
        updates.push_back({type, id, duration, position});
    }
    void end(const duzuraz::Ticks&) override {}
    void retrySend() override {}
    void clear() override { ++clears; }
    void transition(std::shared_ptr<duzuraz::zado::IZadoHandler>, const duzuraz::Ticks&) override {}
    std::shared_ptr<duzuraz::zado::HeartbeatRequest> createHeartbeatRequest() override { return nullptr; }

    std::vector<Update> updates;
    std::vector<duzuraz::Ticks> startTimes;
    int clears = 0;
};

}  // namespace vaztest
