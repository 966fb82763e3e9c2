/*
 * Stands in as the shared reporting agent and stores whatever sessions send, so a test can inspect
 * `messages` and `configurations` afterwards. Both requests succeed at once.
 */
#pragma once

#include "platform/services/RTCReportingAgent.h"

#include <functional>
#include <vector>

namespace vtest {

// A reporting agent that keeps every message it is sent, installed for its lifetime.
class RecordingRTCReportingAgent final : public pf::RTCReportingAgent {
public:
    struct Message {
        pf::Value sessionInfo, userInfo;
        int category, type;
        pf::Value payload;
    };

    RecordingRTCReportingAgent() { setShared(this); }
    // Clears the shared agent and does not bring back an earlier one, so after nested recorders
    // none is installed.
    ~RecordingRTCReportingAgent() override { setShared(nullptr); }
    RecordingRTCReportingAgent(const RecordingRTCReportingAgent&) = delete;
    RecordingRTCReportingAgent& operator=(const RecordingRTCReportingAgent&) = delete;

    void startConfiguration(pf::RTCReportingSession&, std::function<void(bool)> done) override {
        ++configurations;
        // The callback runs before startConfiguration returns, so a caller must be ready for it by
        // then.
        if (done) done(true);
    }
    bool sendMessage(pf::RTCReportingSession& session, int category, int type, const pf::Value& payload) override {
        messages.push_back({session.sessionInfo(), session.userInfo(), category, type, payload});
        return true;
    }

    // The "event" of each message, in order.
    std::vector<std::string> events() const {
        // Adds one entry per message, so an index here is also the index in `messages`.
        std::vector<std::string> names;
        for (const Message& message : messages) names.push_back(message.payload["event"].stringValue());
        return names;
    }

    std::vector<Message> messages;
    int configurations = 0;
};

}  // namespace vtest
