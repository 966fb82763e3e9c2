// olventctl [--root DIR] [--password PASSWORD] send SELECTOR [JSON]… [-- SELECTOR [JSON]…]…
// olventctl [--root DIR] delegate
// olventctl [--root DIR] status
//
// `send` says hello to olventd as "olventctl" (asking for the PIN when the receiver shows one,
// and keeping the key a receiver that verifies senders gives it in var/db/olventctl/pairing-key),
// makes the call with the JSON arguments and prints every reply, event and notice until Ctrl-C.
// Calls separated by "--" are made one after another, each once the one before is answered, all
// as the one sender (a second olventctl would replace the first and end what it started).
// `delegate` stands in for the user interface: it prints every call and answers 0 ({} for
// properties). `status` prints the receiver's name, settings, sender and states. PINs and
// passwords always print as "****".
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventReceiverUIDelegate.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/receiver/OlventSender.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: olventctl [--root DIR] [--password PASSWORD] send SELECTOR [JSON]... [-- SELECTOR [JSON]...]...\n"
                 "       olventctl [--root DIR] delegate\n"
                 "       olventctl [--root DIR] status\n");
    return 2;
}

// JSON of what a person may see: secrets masked, data and dates described.
pf::Value printable(const pf::Value& value) {
    if (value.isData()) return pf::Value(std::to_string(value.dataValue().size()) + " bytes of data");
    if (value.isDate() || value.isObject()) return pf::Value(value.description());
    if (value.isArray()) {
        pf::Value copy = pf::Value::array();
        for (const auto& item : value.arrayValue()) copy.append(printable(item));
        return copy;
    }
    if (value.isDictionary()) {
        pf::Value copy = pf::Value::dictionary();
        for (const auto& [key, item] : value.dictionaryValue()) copy.setObjectForKey(printable(item), key);
        return pf::olventMaskedValue(copy);
    }
    return value;
}

std::string json(const pf::Value& value) {
    return pf::JSONStringWithObject(printable(value)).value_or("null");
}

void line(const std::string& text) {
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

class PrintingDelegate final : public pf::Object, public OlventReceiverUIDelegate {
public:
    std::optional<pf::Value> olventUIGetPropertyQualifierError(const std::string& name, const pf::Value& qualifier,
                                                               int32_t*) override {
        print(pf::kOlventGetProperty, {name, qualifier});
        return pf::Value::dictionary();
    }
    std::optional<int32_t> olventUISetPropertyQualifierValue(const std::string& name, const pf::Value& qualifier,
                                                             const pf::Value& value) override {
        return print(pf::kOlventSetProperty, {name, qualifier, value});
    }
    std::optional<int32_t> olventUIPerformInputParamsOutputParams(const std::string& request, const pf::Value& input,
                                                                  pf::Value*) override {
        return print(pf::kOlventPerform, {request, input});
    }
    std::optional<int32_t> olventUIStartPresentationOutputParams(const pf::Value& parameters, pf::Value*) override {
        return print(pf::kOlventStartPresentation, {parameters});
    }
    std::optional<int32_t> olventUIStopPresentation(const pf::Value& parameters) override {
        return print(pf::kOlventStopPresentation, {parameters});
    }
    std::optional<int32_t> olventUIShowProgress() override { return print(pf::kOlventShowProgress, {}); }
    std::optional<int32_t> olventUIHideProgress() override { return print(pf::kOlventHideProgress, {}); }
    bool olventUIActivity() override { return print(pf::kOlventActivity, {}) == 0; }
    std::optional<int32_t> olventUIStartAudioOutputParams(const pf::Value& parameters, pf::Value*) override {
        return print(pf::kOlventStartAudio, {parameters});
    }
    std::optional<int32_t> olventUIStopAudio(const pf::Value& parameters) override {
        return print(pf::kOlventStopAudio, {parameters});
    }
    std::optional<int32_t> olventUIUpdateAudioMetaData(const pf::Value& metadata) override {
        return print(pf::kOlventUpdateAudioMetaData, {metadata});
    }
    std::optional<int32_t> olventUIUpdateAudioProgressDuration(double elapsed, double duration) override {
        return print(pf::kOlventUpdateAudioProgress, {elapsed, duration});
    }
    std::optional<int32_t> olventUIStartVideoOutputParams(const pf::Value& parameters, pf::Value*) override {
        return print(pf::kOlventStartVideo, {parameters});
    }
    std::optional<int32_t> olventUIStopVideo(const pf::Value& parameters) override {
        return print(pf::kOlventStopVideo, {parameters});
    }

private:
    int32_t print(const char* selector, pf::Value::Array arguments) {
        line(std::string("call ") + selector + " " + json(pf::Value(std::move(arguments))));
        return 0;
    }
};

int runDelegate() {
    auto delegate = pf::make<PrintingDelegate>();
    OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(delegate));
    while (true) pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 3600, false);
}

pf::Ref<pf::OlventSender> connect(pf::OlventSender::Handlers handlers) {
    pf::Ref<pf::Error> error;
    std::string path = pf::OlventSender::defaultSocketPath(&error);
    auto sender = path.empty() ? nullptr : pf::OlventSender::senderForSocket(path, std::move(handlers), &error);
    if (!sender)
        std::fprintf(stderr, "olventctl: no receiver service: %s\n", error ? error->description().c_str() : "");
    return sender;
}

int runStatus() {
    int result = 1;
    pf::OlventSender::Handlers handlers;
    handlers.status = [&](const pf::Value& status) {
        pf::Value shown = status;
        shown.removeObjectForKey("op");
        line(pf::JSONStringWithObject(printable(shown), pf::JSONWriting::Pretty).value_or("{}"));
        result = 0;
        pf::RunLoop::main()->stop();
    };
    handlers.closed = [] { pf::RunLoop::main()->stop(); };
    auto sender = connect(std::move(handlers));
    if (!sender) return 1;
    sender->requestStatus();
    pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 10, false);
    return result;
}

struct Call {
    std::string selector;
    pf::Value::Array arguments;
};

int runSend(const std::vector<Call>& calls, const std::optional<std::string>& password) {
    int result = 0;
    pf::Ref<pf::OlventSender> sender;
    pf::OlventSender::Handlers handlers;
    size_t next = 0;
    int64_t waitingFor = 0;
    auto callNext = [&] {
        if (next >= calls.size()) return;
        const Call& call = calls[next++];
        waitingFor = sender->call(call.selector, call.arguments);
        line("call " + std::to_string(waitingFor) + " " + call.selector + " " + json(pf::Value(call.arguments)));
    };
    const std::string keyFolder = pf::boxPath("/var/db/olventctl");
    const std::string keyPath = keyFolder + "/pairing-key";
    handlers.welcomed = [&](const pf::OlventSender::Welcome& welcome) {
        line("welcome " + welcome.receiverName + (welcome.conferenceRoom ? " (conference room)" : ""));
        if (welcome.pairingKey) {
            pf::Ref<pf::Error> error;
            if (!pf::createPrivateDirectory(keyFolder, &error) ||
                !pf::writeFileAtomically(keyPath, *welcome.pairingKey, &error, 0600))
                std::fprintf(stderr, "olventctl: cannot keep the receiver's key: %s\n", error ? error->description().c_str() : "");
        }
        callNext();
    };
    handlers.pinRequested = handlers.pinWrong = [&] {
        std::fprintf(stderr, "PIN shown on the screen: ");
        std::string pin;
        if (!std::getline(std::cin, pin)) return sender->close();
        sender->sendPIN(pin);
    };
    handlers.refused = [&](const std::string& reason) {
        line("refused " + reason);
        result = 1;
    };
    handlers.reply = [&](int64_t id, int32_t status, const pf::Value& value, const pf::Value& output) {
        line("reply " + std::to_string(id) + " status " + std::to_string(status) +
             (value.isNull() ? "" : " value " + json(value)) + (output.isNull() ? "" : " output " + json(output)));
        if (id == waitingFor) callNext();
    };
    handlers.event = [](const std::string& name, const pf::Value& payload) {
        line("event " + name + (payload.isNull() ? "" : " " + json(payload)));
    };
    handlers.notice = [](const std::string& name, uint64_t state) {
        line("notice " + name + " " + std::to_string(state));
    };
    handlers.replaced = [] { line("replaced by another sender"); };
    handlers.closed = [] { pf::RunLoop::main()->stop(); };
    sender = connect(std::move(handlers));
    if (!sender) return 1;
    // Able to type the on-screen code, it can prove itself where the receiver verifies senders.
    pf::OlventSender::Hello hello;
    hello.name = "olventctl";
    hello.password = password;
    hello.canVerify = true;
    if (auto key = pf::readFile(keyPath)) hello.pairingKey = std::string(key->begin(), key->end());
    sender->hello(hello);
    while (sender->isOpen() &&
           pf::RunLoop::main()->runInMode(pf::kRunLoopDefaultMode, 3600, false) != pf::RunLoop::RunResult::Stopped) {
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> rest;
    std::optional<std::string> password;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (rest.empty() && argument == "--root" && i + 1 < argc)
            pf::setBoxRoot(argv[++i]);
        else if (rest.empty() && argument == "--password" && i + 1 < argc)
            password = argv[++i];
        else
            rest.push_back(argument);
    }
    if (rest.empty()) return usage();
    if (rest[0] == "delegate" && rest.size() == 1) return runDelegate();
    if (rest[0] == "status" && rest.size() == 1) return runStatus();
    if (rest[0] == "send" && rest.size() >= 2) {
        std::vector<Call> calls(1);
        for (size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] == "--") {
                calls.emplace_back();
            } else if (calls.back().selector.empty()) {
                calls.back().selector = rest[i];
            } else {
                pf::Ref<pf::Error> error;
                auto value = pf::JSONObjectWithData(rest[i], &error);
                if (!value) {
                    std::fprintf(stderr, "olventctl: not JSON: %s\n", rest[i].c_str());
                    return 2;
                }
                calls.back().arguments.push_back(*value);
            }
        }
        for (const auto& call : calls)
            if (call.selector.empty()) return usage();
        return runSend(calls, password);
    }
    return usage();
}
