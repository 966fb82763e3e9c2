#include "app/vimmera/EventsRun.h"

#include "app/vimmera/EventScript.h"
#include "app/vimmera/ProgramOptions.h"
#include "app/vimmera/Termination.h"
#include "app/vimmera/UIHarness.h"
#include "platform/base/Date.h"

#include "platform/foundation/FileSystem.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "ui/controllers/GXDialog.h"

#include <cstdio>

namespace vimmera {

namespace {

// The screen's dump and, with the recording speech engine, a "Spoken:" section: one line per
// utterance, with its pitch, its language and its text, each pause as "[pause N ms]".
bool writeDumpWithSpeech(const UIHarness& harness, const std::string& path, std::string* message) {
    std::string contents = harness.dump();
    if (dynamic_cast<pf::FakeSpeechEngine*>(pf::SpeechEngine::shared().get())) {
        contents += "Spoken:\n";
        for (const pf::SpeechUtterance& utterance : pf::FakeSpeechEngine::sharedInstance()->utterances()) {
            std::string text;
            for (const auto& piece : utterance.text.pieces()) {
                text += piece.text;
                if (piece.pauseMilliseconds) text += "[pause " + std::to_string(piece.pauseMilliseconds) + " ms]";
            }
            char pitch[32];
            std::snprintf(pitch, sizeof pitch, "%.2f", utterance.pitch);
            contents += "  pitch " + std::string(pitch) + " " + utterance.language.value_or("default") + " " + text + "\n";
        }
    }
    pf::Ref<pf::Error> error;
    if (pf::writeFileAtomically(path, contents, &error)) return true;
    if (message) *message = "cannot write " + path + ": " + error->localizedDescription();
    return false;
}

}  // namespace

std::optional<std::vector<ScriptedEvent>> loadEventsFile(const std::string& path, std::string* message) {
    auto text = readEventScriptFile(path, message);
    if (!text) return std::nullopt;
    std::string why;
    auto events = parseEventScript(*text, &why);
    if (!events && message) *message = path + ": " + why;
    return events;
}

int runEvents(const ProgramOptions& options, const std::vector<ScriptedEvent>& events,
              const std::function<void(UIHarness&)>& startScreens) {
    // The box on this machine reads the machine's date, as a box whose clock the network set.
    UIHarness::Options harnessOptions;
    harnessOptions.clockStart = pf::Date::now().timeIntervalSinceReferenceDate();
    harnessOptions.waitsForScripts = true;
    UIHarness harness(harnessOptions);
    EventPlayer player(harness, events, [] { return terminationSignal() != 0; });
    // The run ends where the script ends: with a modal dialog still up, inside that dialog's loop,
    // so that the frame and the dump show it.
    std::optional<int> status;
    auto finish = [&]() -> int {
        if (status) return *status;
        if (!player.failure().empty()) {
            std::fprintf(stderr, "vimmera: %s after %zu of %zu events; nothing written\n", player.failure().c_str(),
                         player.played(), events.size());
            return *(status = 1);
        }
        if (int signal = terminationSignal()) {
            std::fprintf(stderr, "vimmera: signal %d after %zu of %zu events; nothing written\n",
                         signal, player.played(), events.size());
            return *(status = 128 + signal);
        }
        harness.settle();
        status = 0;
        std::string message;
        if (!options.output.screenshotPath.empty() &&
            !harness.writeScreenshot(options.output.screenshotPath, &message)) {
            std::fprintf(stderr, "vimmera: %s\n", message.c_str());
            status = 1;
        }
        if (!options.dumpPath.empty() && !writeDumpWithSpeech(harness, options.dumpPath, &message)) {
            std::fprintf(stderr, "vimmera: %s\n", message.c_str());
            status = 1;
        }
        std::printf("vimmera: played %zu events\n", events.size());
        return *status;
    };
    // A modal dialog's loop waits on the run loop; here only the script moves the clock and
    // presses the buttons, so the loop plays the script on, and gives up once it has ended.
    GXDialog::setModalLoopDriver([&] {
        if (player.playNext()) return true;
        finish();
        return false;
    });
    struct DriverTakenBack {
        ~DriverTakenBack() { GXDialog::setModalLoopDriver({}); }
    } takenBack;
    if (startScreens) startScreens(harness);
    harness.settle();
    while (player.playNext()) {
    }
    return finish();
}

}  // namespace vimmera
