// speak [--engine espeak|fake] [--language CODE] [--rate R] [--pitch P] [--wav OUT.wav] TEXT…
//
// Speaks each TEXT as one utterance through the box's audio output (or into OUT.wav) and prints
// one line per utterance: "finished YES 2.84 s" (seconds of audio). "\pN" in a TEXT stands for a
// pause of N milliseconds.
#include "platform/base/Strings.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "platform/speech/SharedSpeechAudioSink.h"
#include "platform/speech/SpeechSynthesizer.h"
#include "platform/speech/SpeechSynthesizerDelegate.h"
#include "platform/speech/WAVSpeechSink.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// Carries the result of a finish callback over to the thread blocked in wait(). There is room for
// one result, so a second finish before wait() would overwrite the first; main keeps to one wait()
// for each accepted start.
class FinishWaiter final : public pf::Object, public pf::SpeechSynthesizerDelegate {
public:
    void speechSynthesizerDidFinishSpeaking(pf::SpeechSynthesizer&, bool finished, const pf::Ref<pf::Error>& error) override {
        std::lock_guard lock(_mutex);
        _finished = finished;
        _errorCode = error ? error->code() : 0;
        _done = true;
        _changed.notify_all();
    }
    // (finished, error code) of the next finish.
    std::pair<bool, int64_t> wait() {
        std::unique_lock lock(_mutex);
        // The predicate makes a finish that arrived before this call count, and ignores spurious
        // wake-ups.
        _changed.wait(lock, [&] { return _done; });
        // Re-arms the waiter. Left set, the next wait() would return at once with this utterance's
        // result.
        _done = false;
        return {_finished, _errorCode};
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _done = false;
    bool _finished = false;
    int64_t _errorCode = 0;
};

// "\pN" becomes the embedded pause command of N milliseconds.
std::string withPauseCommands(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // At least one digit must follow "\p"; otherwise the backslash is copied like any other
        // character.
        if (text[i] == '\\' && i + 2 < text.size() && text[i + 1] == 'p' && text[i + 2] >= '0' && text[i + 2] <= '9') {
            size_t end = i + 2;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
            // With "a\p500b", i is 1 and end stops at 6, so the digits are "500" and the command
            // stands between "a" and "b", with a space on either side.
            out += " \x1B\\pause=" + text.substr(i + 2, end - i - 2) + "\\ ";
            // The loop's own ++i then lands on the first character after the digits.
            i = end - 1;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

// The status 2 tells a wrong command line from the 1 of a failed or refused utterance.
int usage() {
    std::fprintf(stderr, "usage: speak [--engine espeak|fake] [--language CODE] [--rate R] [--pitch P] "
                         "[--wav OUT.wav] TEXT...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string engine = "espeak", wavPath;
    std::optional<std::string> language;
    float rate = 1.0f, pitch = 1.0f;
    std::vector<std::string> texts;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // Takes the next argument and moves i past it. At the end of the line it gives null, so a
        // trailing "--rate" falls through to the "--" test and ends in usage().
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* given = nullptr;
        if (argument == "--engine" && (given = value())) engine = given;
        else if (argument == "--language" && (given = value())) language = given;
        else if (argument == "--rate" && (given = value())) rate = static_cast<float>(std::atof(given));
        else if (argument == "--pitch" && (given = value())) pitch = static_cast<float>(std::atof(given));
        else if (argument == "--wav" && (given = value())) wavPath = given;
        else if (pf::hasPrefix(argument, "--")) return usage();
        else texts.push_back(argument);
    }
    if (texts.empty() || (engine != "espeak" && engine != "fake")) return usage();
    // Read once, at the layer's first use.
    setenv("VIMMERA_SPEECH", engine.c_str(), 1);

    pf::Ref<pf::Error> error;
    auto synthesizer = pf::SpeechSynthesizer::create(&error);
    if (!synthesizer) {
        std::fprintf(stderr, "speak: no speech engine (%s)\n", error ? error->localizedDescription().c_str() : "");
        return 1;
    }
    // The synthesizer is handed only a weak reference; this local one keeps the waiter alive
    // through the loop.
    auto waiter = pf::make<FinishWaiter>();
    synthesizer->setDelegate(pf::IWeak<pf::SpeechSynthesizerDelegate>(waiter));
    synthesizer->setRate(rate);
    synthesizer->setPitch(pitch);
    pf::Ref<pf::SpeechAudioSink> sink = pf::SharedSpeechAudioSink::sharedInstance();
    if (!wavPath.empty()) sink = pf::make<pf::WAVSpeechSink>(wavPath);
    synthesizer->setAudioSink(sink);

    int status = 0;
    for (const std::string& text : texts) {
        // A refused text skips wait() and the loop goes on, but the exit status stays 1 even if
        // later texts are spoken.
        if (!synthesizer->startSpeakingString(withPauseCommands(text), language, &error)) {
            std::printf("refused (error %lld)\n", static_cast<long long>(error ? error->code() : 0));
            status = 1;
            continue;
        }
        // Blocking here keeps the utterances one at a time, so the sink's last utterance is this
        // one.
        auto [finished, code] = waiter->wait();
        double seconds = sink->secondsOfLastUtterance();
        // For the fake engine the length comes from its newest recorded utterance, and an
        // unfinished one counts as 0 seconds. With nothing recorded the sink's figure stands.
        if (engine == "fake") {
            auto utterances = pf::FakeSpeechEngine::sharedInstance()->utterances();
            if (!utterances.empty()) seconds = finished ? pf::FakeSpeechEngine::secondsOfUtterance(utterances.back()) : 0;
        }
        if (code) std::printf("finished %s %.2f s (error %lld)\n", finished ? "YES" : "NO", seconds, static_cast<long long>(code));
        else std::printf("finished %s %.2f s\n", finished ? "YES" : "NO", seconds);
        std::fflush(stdout);
        if (!finished) status = 1;
    }
    return status;
}
