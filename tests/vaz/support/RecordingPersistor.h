#pragma once

#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace vaztest {

// A playdata persistor that only notes the reports' starts and ends, the updates and clears it
// is given, and how often a heartbeat was asked of it (it never has one to give).
class RecordingPersistor : public duzuraz::zado::IPlaydataPersistor {
public:
    using StreamType = duzuraz::mediacontrol::IMediaControl::StreamType;
    struct Update {
        StreamType type;
        std::string id;
        duzuraz::Ticks duration;
        duzuraz::Ticks position;
    };

    void start(uint32_t movieId, const duzuraz::Ticks& start) override { starts.push_back({movieId, start}); }
    void updateStartTime(const duzuraz::Ticks& start) override { startTimes.push_back(start); }
    void update(StreamType type, const std::string& id, const duzuraz::Ticks& duration,
                const duzuraz::Ticks& position) override {
        updates.push_back({type, id, duration, position});
    }
    void end(const duzuraz::Ticks& position) override { ends.push_back(position); }
    void retrySend() override {}
    void clear() override { ++clears; }
    void transition(std::shared_ptr<duzuraz::zado::IZadoHandler>, const duzuraz::Ticks&) override {}
    std::shared_ptr<duzuraz::zado::HeartbeatRequest> createHeartbeatRequest() override {
        ++heartbeatsAsked;
        return nullptr;
    }

    std::vector<std::pair<uint32_t, duzuraz::Ticks>> starts;
    std::vector<duzuraz::Ticks> ends;
    std::atomic<int> heartbeatsAsked{0};
    std::vector<Update> updates;
    std::vector<duzuraz::Ticks> startTimes;
    int clears = 0;
};

}  // namespace vaztest
