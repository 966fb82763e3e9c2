#pragma once

#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace vaztest {

// A transaction handler that records what it is told and answers the error actions with `answer`.
struct RecordingZadoHandler : duzuraz::zado::IZadoHandler {
    using Stop = std::tuple<uint32_t, uint32_t, std::string, std::string>;

    void startTransaction(duzuraz::zado::IZado* zado) override {
        std::lock_guard guard(mutex);
        starts.push_back(zado);
    }
    void stopTransaction(uint32_t actionId, uint32_t reasonCode, const std::string& text,
                         const std::string& language) override {
        std::lock_guard guard(mutex);
        stops.emplace_back(actionId, reasonCode, text, language);
    }
    int handleActionId(duzuraz::zado::IZado*, uint32_t actionId, uint32_t, const std::string&, const std::string&,
                       uint32_t retryControl, uint32_t retryCount) override {
        std::lock_guard guard(mutex);
        actions.push_back(actionId);
        retryCounts.push_back(retryCount);
        return answer;
    }
    void reportNetworkingError() override {
        std::lock_guard guard(mutex);
        ++networkErrors;
    }

    std::mutex mutex;
    int answer = 0;
    std::vector<duzuraz::zado::IZado*> starts;
    std::vector<Stop> stops;
    std::vector<uint32_t> actions;
    std::vector<uint32_t> retryCounts;
    int networkErrors = 0;
};

}  // namespace vaztest
