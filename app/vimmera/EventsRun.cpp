#include "app/vimmera/EventsRun.h"

#include "app/vimmera/EventScript.h"
#include "app/vimmera/ProgramOptions.h"
#include "app/vimmera/Termination.h"
#include "app/vimmera/UIHarness.h"
#include "platform/base/Date.h"

#include "platform/foundation/FileSystem.h"
#include "platform/speech/FakeSpeechEngine.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/controls/GXControl.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// What a "dump" line writes: the focused control with its frame in screen pixels, the log lines
// written since the dump before (a line's later lines indented), then the screen's dump.
std::string describeScreen(const UIHarness& harness, size_t* logLinesSeen) {
    std::string out = "Focus: ";
    if (GXControl* focused = harness.focusedControl()) {
        ControlSnapshot node = snapshotControl(*focused);
        node.children.clear();
        node.frame = harness.pixelFrame(*focused);
        out += node.description();
    } else {
        out += "none\n";
    }
    out += "Log:\n";
    std::vector<LogLineRecord> lines = harness.logLines();
    for (size_t i = std::min(*logLinesSeen, lines.size()); i < lines.size(); ++i) {
        std::string message = lines[i].message;
        for (size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at + 1))
            message.insert(at + 1, "    ");
        out += "  " + std::to_string(lines[i].level) + " " + lines[i].component + " " + message + "\n";
    }
    *logLinesSeen = lines.size();
    return out + harness.dump();
}

// The next line of standard input, waiting for it; false at its end, on an error or once a
// termination signal came.
bool readInputLine(std::string& pending, std::string* line) {
    while (true) {
        size_t end = pending.find('\n');
        if (end != std::string::npos) {
            *line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return true;
        }
        if (terminationSignal()) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&input, 1, 100);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (ready == 0) continue;
        char buffer[4096];
        ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (pending.empty()) return false;
            *line = pending;
            pending.clear();
            return true;
        }
        pending.append(buffer, size_t(n));
        if (pending.size() > kLargestEventScript) return false;
    }
}

}  // namespace

std::optional<std::vector<ScriptedEvent>> loadEventsFile(const std::string& path, std::string* message) {
    // Standard input is read line by line while the run plays.
    if (path == kEventsFromInput) return std::vector<ScriptedEvent>();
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
    // Read from standard input, each line's time counts from the line before it.
    const bool fromInput = options.eventsPath == kEventsFromInput;
    std::vector<ScriptedEvent> fed;
    EventPlayer player(harness, fromInput ? fed : events, [] { return terminationSignal() != 0; });
    std::string pending;
    int lineNumber = 0;
    if (fromInput) {
        player.setSupply([&]() -> bool {
            std::string line;
            while (readInputLine(pending, &line)) {
                ++lineNumber;
                std::string why;
                auto parsed = parseEventScript(line, &why);
                if (!parsed) {
                    std::fprintf(stderr, "vimmera: standard input: line %d: %s\n", lineNumber,
                                 why.substr(why.find(": ") + 2).c_str());
                    std::fflush(stderr);
                    continue;
                }
                if (parsed->empty()) continue;
                ScriptedEvent event = parsed->front();
                event.line = lineNumber;
                event.time += player.scriptTime();
                fed.push_back(std::move(event));
                return true;
            }
            return false;
        });
    }
    size_t logLinesSeen = 0;
    player.setOutputWriter([&](const ScriptedEvent& event, std::string* message) {
        bool written = event.dumpPath.empty()
                           ? harness.writeScreenshot(event.screenshotPath, message)
                           : [&] {
                                 pf::Ref<pf::Error> error;
                                 harness.runUntilIdle();
                                 harness.layOutPending();
                                 if (pf::writeFileAtomically(event.dumpPath, describeScreen(harness, &logLinesSeen), &error))
                                     return true;
                                 *message = "cannot write " + event.dumpPath + ": " + error->localizedDescription();
                                 return false;
                             }();
        // Whoever feeds the run reads this to know the file is whole.
        if (written) std::printf("vimmera: wrote %s\n", (event.dumpPath.empty() ? event.screenshotPath : event.dumpPath).c_str());
        std::fflush(stdout);
        return written;
    });
    // The run ends where the script ends: with a modal dialog still up, inside that dialog's loop,
    // so that the frame and the dump show it.
    std::optional<int> status;
    auto finish = [&]() -> int {
        if (status) return *status;
        if (!player.failure().empty()) {
            std::fprintf(stderr, "vimmera: %s after %zu of %zu events; nothing written\n", player.failure().c_str(),
                         player.played(), fromInput ? fed.size() : events.size());
            return *(status = 1);
        }
        if (int signal = terminationSignal()) {
            std::fprintf(stderr, "vimmera: signal %d after %zu of %zu events; nothing written\n",
                         signal, player.played(), fromInput ? fed.size() : events.size());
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
        std::printf("vimmera: played %zu events\n", fromInput ? fed.size() : events.size());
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
