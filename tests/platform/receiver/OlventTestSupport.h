/*
 * Turns both ends of an Olvent exchange into lists of strings that a test can compare. On the
 * receiver's side, each user interface call passes through one private gate that checks the
 * selector against the offered set, records the call, and only then lets an answer go back. On the
 * sender's side, a set of callbacks appends a line or more for each message. Both lists fill up
 * from callbacks and have no lock, so a test spins the main loop through the shared wait helper
 * before it reads them.
 */
#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFLayer.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventReceiverUIDelegate.h"
#include "platform/receiver/OlventSender.h"

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace olventtest {

// Spins the main loop until `done` holds or `seconds` of real time pass; works under a manual
// clock too, since it never waits on the loop.
inline bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The condition is asked before the clock, so one that already holds gives true even with a
    // limit of zero, and the loop isn't run at all.
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        // The short sleep comes only when the loop had nothing to do: pending work is drained
        // without pauses, while an idle wait doesn't keep a core busy.
        if (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::TimedOut)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A value that can't be written as JSON becomes "?", so the call is still recorded and the
// comparison shows what went wrong.
inline std::string json(const pf::Value& value) {
    return pf::JSONStringWithObject(value).value_or("?");
}

// A user interface offering the operations named in `offered` (every one when empty is not
// wanted: name them), recording each call as "selector json-of-arguments".
class RecordingDelegate final : public pf::Object, public OlventReceiverUIDelegate {
public:
    // In the initialiser the bare name means the parameter, which hides the member, so the set is
    // moved out of the argument.
    explicit RecordingDelegate(std::set<std::string> offered) : offered(std::move(offered)) {}

    // Looked up again on every call, so a test may add or drop selectors midway. An empty set
    // declines everything.
    std::set<std::string> offered;
    std::vector<std::string> calls;
    // Once false it stays false. Only recorded calls are checked; a declined call doesn't touch
    // it.
    bool allOnMainThread = true;
    std::function<void(const std::string& request)> duringPerform;
    pf::Ref<PFLayer> presentationLayer;

    // No value means the operation isn't offered, which is a different answer from an empty
    // result. The status is left unwritten in both cases.
    std::optional<pf::Value> olventUIGetPropertyQualifierError(const std::string& name, const pf::Value& qualifier,
                                                               int32_t* status) override {
        if (!note(pf::kOlventGetProperty, {name, qualifier})) return std::nullopt;
        return pf::Value::dictionary();
    }
    std::optional<int32_t> olventUISetPropertyQualifierValue(const std::string& name, const pf::Value& qualifier,
                                                             const pf::Value& value) override {
        return answer(pf::kOlventSetProperty, {name, qualifier, value});
    }
    std::optional<int32_t> olventUIPerformInputParamsOutputParams(const std::string& request, const pf::Value& input,
                                                                  pf::Value*) override {
        if (!note(pf::kOlventPerform, {request, input})) return std::nullopt;
        // The hook runs inside the call, between its two recorded lines. Whatever it causes to be
        // recorded lands between them, so the "returned" line shows whether another call came in
        // before this one finished.
        if (duringPerform) duringPerform(request);
        calls.push_back("returned " + request);
        return 0;
    }
    std::optional<int32_t> olventUIStartPresentationOutputParams(const pf::Value& parameters, pf::Value* output) override {
        if (!note(pf::kOlventStartPresentation, {parameters})) return std::nullopt;
        // The output is touched only when a layer is set, so a test that sets one needs a caller
        // that passes a real output.
        if (presentationLayer) output->setObjectForKey(pf::Value(presentationLayer), "presentationLayer");
        return 0;
    }
    std::optional<int32_t> olventUIStopPresentation(const pf::Value& parameters) override {
        return answer(pf::kOlventStopPresentation, {parameters});
    }
    bool olventUIActivity() override { return note(pf::kOlventActivity, {}); }
    std::optional<int32_t> olventUIStartAudioOutputParams(const pf::Value& parameters, pf::Value*) override {
        return answer(pf::kOlventStartAudio, {parameters});
    }
    std::optional<int32_t> olventUIStopAudio(const pf::Value& parameters) override {
        return answer(pf::kOlventStopAudio, {parameters});
    }
    std::optional<int32_t> olventUIStartVideoOutputParams(const pf::Value& parameters, pf::Value*) override {
        return answer(pf::kOlventStartVideo, {parameters});
    }
    std::optional<int32_t> olventUIStopVideo(const pf::Value& parameters) override {
        return answer(pf::kOlventStopVideo, {parameters});
    }

    // Searching backwards from position 0 can match only at the start, so this counts the lines
    // that begin with the prefix. "returned ..." lines count too when they match. Where one
    // selector begins with another's whole name, end the prefix with the space that follows the
    // selector.
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const auto& call : calls) n += call.rfind(prefix, 0) == 0;
        return n;
    }

private:
    // Returns false without leaving a trace when the selector isn't offered, so an empty list of
    // calls may also mean that calls were declined.
    bool note(const char* selector, pf::Value::Array arguments) {
        if (!offered.count(selector)) return false;
        allOnMainThread = allOnMainThread && pf::RunLoop::main()->isCurrent();
        // The arguments are put in wire form before they become JSON, so expected lines must be
        // written in that form too.
        calls.push_back(std::string(selector) + " " + json(pf::olventWireValue(pf::Value(std::move(arguments)))));
        return true;
    }
    std::optional<int32_t> answer(const char* selector, pf::Value::Array arguments) {
        if (!note(selector, std::move(arguments))) return std::nullopt;
        return 0;
    }
};

// A sender whose every message becomes a line: "welcome", "refused disabled", "pin", "pin-wrong",
// "reply 1 0 value output", "event name payload", "notice name state", "replaced", "closed"; a
// welcome adds "named RECEIVER-NAME" and, from a conference-room display, "conference room".
struct RecordingSender {
    std::vector<std::string> lines;
    // The key of the last welcome that gave one.
    std::optional<std::string> pairingKey;
    pf::Ref<pf::OlventSender> sender;

    // Every callback holds a pointer to this recorder. It must stay at the same address, neither
    // moved nor destroyed, for as long as a sender can still call them.
    pf::OlventSender::Handlers handlers() {
        pf::OlventSender::Handlers h;
        h.welcomed = [this](const pf::OlventSender::Welcome& welcome) {
            lines.push_back("welcome");
            lines.push_back("named " + welcome.receiverName);
            if (welcome.conferenceRoom) lines.push_back("conference room");
            pairingKey = welcome.pairingKey;
        };
        h.refused = [this](const std::string& reason) { lines.push_back("refused " + reason); };
        h.pinRequested = [this] { lines.push_back("pin"); };
        h.pinWrong = [this] { lines.push_back("pin-wrong"); };
        h.reply = [this](int64_t id, int32_t status, const pf::Value& value, const pf::Value& output) {
            // A null value or output is left out together with its space: id 3 with status 0 and
            // both null gives "reply 3 0". With just one of them present, the line doesn't tell
            // which it was.
            lines.push_back("reply " + std::to_string(id) + " " + std::to_string(status) +
                            (value.isNull() ? "" : " " + json(value)) + (output.isNull() ? "" : " " + json(output)));
        };
        h.event = [this](const std::string& name, const pf::Value& payload) {
            lines.push_back("event " + name + (payload.isNull() ? "" : " " + json(payload)));
        };
        h.notice = [this](const std::string& name, uint64_t state) {
            lines.push_back("notice " + name + " " + std::to_string(state));
        };
        h.replaced = [this] { lines.push_back("replaced"); };
        h.closed = [this] { lines.push_back("closed"); };
        return h;
    }

    bool has(const std::string& line) const {
        for (const auto& l : lines)
            if (l == line) return true;
        return false;
    }
    // Lines are never removed here, so one that came earlier ends the wait at once. To wait for a
    // second occurrence, clear the list first.
    bool waitFor(const std::string& line, double seconds = 10) {
        return runUntil([&] { return has(line); }, seconds);
    }
};

}  // namespace olventtest
