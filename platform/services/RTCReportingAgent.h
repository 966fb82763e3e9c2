#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace pf {

// One reporting session: what the client said of itself when it opened it.
class RTCReportingSession final : public Object {
public:
    RTCReportingSession(Value sessionInfo, Value userInfo)
        : _sessionInfo(std::move(sessionInfo)), _userInfo(std::move(userInfo)) {}
    const Value& sessionInfo() const { return _sessionInfo; }
    const Value& userInfo() const { return _userInfo; }

private:
    ~RTCReportingSession() override = default;
    const Value _sessionInfo;
    const Value _userInfo;
};

// The box's real-time reporting agent: a client opens a session, starts its configuration and
// sends messages of a category and type. How messages travel is the agent's. Main thread.
class RTCReportingAgent {
public:
    virtual ~RTCReportingAgent() = default;

    // `done` runs once, on the main queue, with whether the session may send.
    virtual void startConfiguration(RTCReportingSession& session, std::function<void(bool)> done) = 0;
    // False when the message was not taken.
    virtual bool sendMessage(RTCReportingSession& session, int category, int type, const Value& payload) = 0;

    // The installed agent; until one is installed, the built-in local sink.
    static RTCReportingAgent& shared();
    // Left empty on the box: a test's agent stands in here. The caller keeps it alive; null goes back to the local sink.
    static void setShared(RTCReportingAgent* agent);
};

// The built-in agent: no reporting service runs on the box, so each message becomes one JSON line
// in a file of the box's caches ({"session": …, "user": …, "category": …, "type": …,
// "payload": …}), readable by this user alone. The file is emptied when the process first uses
// it and grows to kMaxBytes at most; later messages are dropped.
class LocalRTCReportingSink final : public RTCReportingAgent {
public:
    static constexpr const char* kRelativePath = "/var/mobile/Library/Caches/RTCReports/messages.jsonl";
    static constexpr uint64_t kMaxBytes = 1024 * 1024;

    void startConfiguration(RTCReportingSession& session, std::function<void(bool)> done) override;
    bool sendMessage(RTCReportingSession& session, int category, int type, const Value& payload) override;

    // The file's path under the box root in place now.
    static std::string path();
    // For tests: the next message starts the file afresh, as at launch.
    void resetForTesting();

private:
    bool open();
    std::mutex _lock;
    bool _started = false;
    bool _fullLogged = false;
    uint64_t _size = 0;
    std::string _path;
};

}  // namespace pf
