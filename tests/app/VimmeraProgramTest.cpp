/*
 * Starts the built program as a child process and judges it by what it leaves: exit status,
 * output, log, dumps and pictures. The exceptions are the two tests that look into its resource
 * bundle and the one that calls the option parser directly. A test usually makes a box root,
 * writes an events file into it, runs the program to its end and then reads the files the run
 * wrote. Commands that need redirections go through a shell with runAndCapture, exact argument
 * lists go through runProgram, and runs that must be signalled or fed while alive are forked and
 * reaped with waitpid.
 */
#include "app/vimmera/ProgramOptions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/widgets/KRXVersionInfo.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The command goes through a shell, so callers may add redirections or an environment prefix; only
// stdout is captured unless they add 2>&1. `status` gets the raw wait status, not the exit code:
// callers unpack it with WIFEXITED and WEXITSTATUS, or compare it with 0, which only a normal exit
// with 0 gives. If the pipe cannot be opened it is left untouched, so the -1 that callers put
// there stays and their checks fail.
std::string runAndCapture(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    // The buffer size does not limit the output: the pieces are appended until fread gives 0 at
    // the end of the stream. Only then is the pipe closed, so the command is not cut off while it
    // still writes.
    char buffer[256];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    *status = pclose(pipe);
    return output;
}

// Waits (bounded) until `path` exists and contains `needle`.
bool waitForText(const std::string& path, const std::string& needle) {
    // 200 tries with 20 ms between them make about 4 seconds before giving up. The file is read
    // anew each time, as it may not exist yet or may still be growing.
    for (int i = 0; i < 200; ++i) {
        auto text = pf::readTextFile(path);
        if (text && text->find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// A fresh box root that was set up already, as scripts/make-demo-root and scripts/run-box leave
// theirs: the program opens on the main menu rather than the first-run set-up.
struct SetUpRoot : vtest::TestRoot {
    // The base is built first, so pathFor can be used here. A failed write is reported with
    // ADD_FAILURE because the fatal assertions return from the function, which a constructor does
    // not allow.
    SetUpRoot() {
        const std::string folder = pathFor("var/mobile/Library/Preferences");
        std::filesystem::create_directories(folder);
        auto values = pf::Value::dictionary({{"KRXSetupDone", true}, {"DidShowPrivacyNotice", true}});
        if (!pf::writePropertyListToFile(values, folder + "/com.zelto.dorvane.plist", pf::PropertyListFormat::XML))
            ADD_FAILURE() << "the shell's preferences could not be written in " << folder;
    }

    // A store demo access sequence, as a shop provisions one in the box's device file.
    void provisionStoreDemoSequence() {
        // Has to run before the program is started on this root, as both callers do; the folder is
        // made first because the file is written straight into it.
        const std::string folder = pathFor("etc/vimmera");
        std::filesystem::create_directories(folder);
        auto device = pf::Value::dictionary({{"StoreDemoAccessSequence", pf::Value::array({7, 6, 7, 7})}});
        if (!pf::writePropertyListToFile(device, folder + "/device.plist", pf::PropertyListFormat::XML))
            ADD_FAILURE() << "the device file could not be written in " << folder;
    }
};

// Returns as soon as the child is forked, so the caller has to wait for a sign in the log before
// relying on the program being up, and has to reap the pid itself. A failed fork comes back as -1,
// which callers catch with ASSERT_GT.
pid_t startVimmera(const std::string& root) {
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDERR_FILENO);
        execl(VIMMERA_BINARY, VIMMERA_BINARY, "--root", root.c_str(), nullptr);
        // Reached only if the exec failed. _exit leaves at once, so the forked copy of the test
        // process neither runs exit handlers nor flushes stdio buffers it shares in content with
        // its parent; 127 is a status no test here expects.
        _exit(127);
    }
    return pid;
}

// What runProgram hands back. Real exit statuses run from 0 to 255, so the -1 of a run that was
// killed or never started cannot pass for one of them.
struct ProgramRun {
    int status = -1;  // the exit status, or -1 when it did not exit
    std::string firstLine;  // of what it wrote to stderr
    std::string errors;
};

// Runs the program with these arguments (no shell between), stdout dropped, stderr kept; it is
// killed after 60 seconds, so that a run that hangs fails instead of holding the suite.
ProgramRun runProgram(const std::vector<std::string>& args, const char* displayModes = nullptr) {
    // The child's stderr comes back through this pipe. If it cannot be made, the default result
    // with status -1 is returned and the caller's status check fails.
    int pipeFDs[2];
    if (pipe(pipeFDs) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFDs[0]);
        dup2(pipeFDs[1], STDERR_FILENO);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        // Set after the fork, so the variable changes this one run and not the test process or
        // later runs. Null leaves the inherited environment as it is.
        if (displayModes) setenv("VIMMERA_DISPLAY_MODES", displayModes, 1);
        // A hang guard, not a time limit: a loaded machine may build the media plug-in registry first.
        std::vector<char*> argv{const_cast<char*>("timeout"), const_cast<char*>("60"),
                                const_cast<char*>(VIMMERA_BINARY)};
        // The exec functions take pointers to non-const characters but do not write through them,
        // hence the casts. The strings belong to `args`, which outlives the exec, and no shell
        // splits them, so an empty argument or one with spaces arrives as it is.
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        // execvp finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        // `timeout` is looked up in PATH and passes on the program's own exit status, or gives 124
        // when the 60 seconds ran out.
        execvp("timeout", argv.data());
        _exit(127);
    }
    // The parent has to give up its copy of the write end: a pipe reports its end only when no
    // writer is left, so the loop below would otherwise wait for ever after the child is gone.
    close(pipeFDs[1]);
    ProgramRun run;
    char buffer[4096];
    while (true) {
        ssize_t n = read(pipeFDs[0], buffer, sizeof buffer);
        // A signal that interrupts the read is not the end of the output, so the read is tried
        // again. Zero, the real end, and other errors leave the loop.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        run.errors.append(buffer, size_t(n));
    }
    close(pipeFDs[0]);
    // The child is reaped only after the pipe is drained. Waiting first could lock both up: the
    // child blocked on a full pipe, the parent waiting for it to exit.
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    // Without a newline find gives npos and substr then takes the whole text, so a single
    // unfinished line, or no output at all, works too.
    run.firstLine = run.errors.substr(0, run.errors.find('\n'));
    return run;
}

// The log lines of the box's logger, which go to stderr too, are not the program's own messages.
size_t messageLineCount(const std::string& errors) {
    // Counts the lines that begin with the nine characters "vimmera: ". For "vimmera:
    // a\nlog\nvimmera: b" the lines start at 0, 11 and 15; the first and last match, giving 2.
    size_t count = 0;
    size_t start = 0;
    while (start < errors.size()) {
        size_t end = errors.find('\n', start);
        // The last line may lack its newline; it then ends at the end of the text, and `start`
        // moves past the size, which ends the loop.
        if (end == std::string::npos) end = errors.size();
        // compare takes at most nine characters from `start`, so a shorter line near the end
        // simply does not match.
        if (errors.compare(start, 9, "vimmera: ") == 0) ++count;
        start = end + 1;
    }
    return count;
}

}  // namespace

TEST(VimmeraProgram, PrintsItsVersion) {
    // Starts at -1 so that a command that could not be run is not taken for a success.
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --version", &status);
    EXPECT_EQ(status, 0);
    // rfind with position 0 can match only at the very start, so this is a "begins with" check
    // that does not pin the version.
    EXPECT_EQ(out.rfind("vimmera ", 0), 0u) << out;
}

TEST(VimmeraProgram, ItsBundleVersionIsTheOneItPrints) {
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --version", &status);
    // The resources are looked for beside the program file, so the test reads the same bundle
    // whatever the current folder is.
    std::string resources =
        (std::filesystem::path(VIMMERA_BINARY).parent_path() / "resources").string();
    // The main bundle path belongs to the whole test process. It is pointed at the program's
    // resources just for the version lookup and changed again before any check, so a failed check
    // cannot leave it set for later tests.
    pf::Bundle::setMainBundlePath(resources);
    std::string version = KRXVersionInfo::versionSoftware();
    pf::Bundle::setMainBundlePath("");
    // Guards the comparison below: with no version on either side, "vimmera " and a newline would
    // still be equal.
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(out, "vimmera " + version + "\n");
}

TEST(VimmeraProgram, ItsBundleHoldsThePicturesTheMainMenuNamesAtBothHeights) {
    // The menu finds its backgrounds and its placeholder icon only in the program's own bundle.
    auto bundle = pf::Bundle::bundleWithPath(
        (std::filesystem::path(VIMMERA_BINARY).parent_path() / "resources").string());
    // Fatal, because the bundle is dereferenced in the loop below.
    ASSERT_TRUE(bundle);
    // Three names at two heights make six lookups, such as "MMPlaceholderIcon@720" of type png in
    // the NewUI folder. Each is a plain EXPECT, so one run lists every picture that is missing.
    for (const char* name : {"MMPlaceholderIcon", "BackgroundGradient", "MainMenuShelfBackground"})
        for (const char* height : {"720", "1080"})
            EXPECT_FALSE(bundle->pathForResourceOfTypeInDirectory(std::string(name) + "@" + height, "png", "NewUI").empty())
                << name << "@" << height;
}

TEST(VimmeraProgram, ItsBundleShipsTheBuiltInAppliancesWithTheirIconsAndEnglishTitles) {
    auto bundle = pf::Bundle::bundleWithPath(
        (std::filesystem::path(VIMMERA_BINARY).parent_path() / "resources").string());
    ASSERT_TRUE(bundle);
    // One appliance: `file` names its description file, `key` ends both its identifier and its
    // icon's name, and `title` is the English text. TVShows shows why they are kept apart: file
    // "TVShows", key "tv", title "TV Shows".
    struct Case { const char* file; const char* key; const char* title; };
    for (Case c : {Case{"Movies", "movies", "Movies"}, Case{"TVShows", "tv", "TV Shows"}, Case{"Music", "music", "Music"},
                   Case{"Computers", "computers", "Computers"}, Case{"Settings", "settings", "Settings"}}) {
        // The description is read straight from the bundle folder, as "Movies.appliance" for the
        // first case.
        pf::Value description = pf::propertyListWithContentsOfFile(bundle->bundlePath() + "/" + c.file + ".appliance");
        EXPECT_EQ(description["DVApplianceIdentifier"].stringValue(), std::string("com.zelto.dorvane.appliance.") + c.key);
        // The description holds only a key for the title, so the check below needs both ends to
        // agree: the key named here and a text for it in the bundle's strings.
        const std::string titleKey = description["DVApplianceLocalizableNameKey"].stringValue();
        EXPECT_EQ(GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(titleKey, std::nullopt, *bundle), c.title)
            << c.file;
        // Five appliances at two heights make ten icons, the first being
        // "com_zelto_dorvane_appliance_movies@720".
        for (const char* height : {"720", "1080"})
            EXPECT_FALSE(bundle->pathForResourceOfTypeInDirectory(
                                   std::string("com_zelto_dorvane_appliance_") + c.key + "@" + height, "png", "NewUI")
                             .empty())
                << c.key << "@" << height;
    }
}

TEST(VimmeraProgram, ItsStartMakesEveryBuiltInApplianceShowsThemAndNamesTheServicesItStarted) {
    SetUpRoot root;
    std::string events = root.pathFor("wait.events");
    // The dump is written after the events have been played, so a single press at 3 seconds gives
    // the start-up that long before the screen is recorded.
    ASSERT_TRUE(pf::writeFileAtomically(events, "3 Right\n"));
    std::string dump = root.pathFor("screen.txt");
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() + " --headless --events " +
                                        events + " --dump " + dump + " 2>&1",
                                    &status);
    // The exit code means something only after a normal exit, so this has to hold before
    // WEXITSTATUS is read.
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    auto log = pf::readTextFile(root.pathFor("var/mobile/Library/Logs/com.zelto.dorvane.log"));
    ASSERT_TRUE(log);
    // Counts how often a text occurs in the log; the search goes on one character after each hit,
    // and no hit gives 0. A count is needed because the services have to be named exactly once: a
    // second start would give 2 and fail.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = log->find(text); at != std::string::npos; at = log->find(text, at + 1)) ++n;
        return n;
    };
    // Every appliance the program ships has its class: none is refused, and the menu shows them.
    EXPECT_EQ(count("Failed to allow loading of appliance"), 0u) << *log;
    auto text = pf::readTextFile(dump);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("KRXMainMenuController"), std::string::npos) << *text;
    // The titles are searched with their quotation marks, so "Music" has to be a whole quoted text
    // in the dump and not part of a longer one.
    for (const char* title : {"\"Movies\"", "\"TV Shows\"", "\"Music\"", "\"Computers\"", "\"Settings\""})
        EXPECT_NE(text->find(title), std::string::npos) << title << "\n" << *text;
    // The services the start-up starts say so, once each.
    for (const char* line : {"push notifications: server started", "key-value store: monitoring com.zelto.vimmera",
                             "software update: engine started"})
        EXPECT_EQ(count(line), 1u) << line << "\n" << *log;
}

TEST(VimmeraProgram, RefusesUnknownOptions) {
    int status = -1;
    // The message is thrown away here, as only the status matters; the wording is checked in
    // RefusesBadCommandLinesWithOneLineSayingWhy.
    runAndCapture(std::string(VIMMERA_BINARY) + " --no-such-option 2>/dev/null", &status);
    EXPECT_TRUE(WIFEXITED(status));
    // 2 is the status for a refused command line, apart from 0 for success and 1 for a named test
    // that failed.
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

TEST(VimmeraProgram, TerminationSignalsEndTheRunLoopAndExitCleanly) {
    for (int signal : {SIGINT, SIGTERM}) {
        // A new root for each signal also means a new log, so the lines of the SIGINT run cannot
        // satisfy the waits of the SIGTERM run.
        SetUpRoot root;
        pid_t pid = startVimmera(root.path());
        ASSERT_GT(pid, 0);
        std::string log = root.pathFor("var/mobile/Library/Logs/com.zelto.dorvane.log");
        // The signal must not be sent right after the fork: while its default action still holds
        // it would kill the process, and WIFEXITED below would be false. The start line in the log
        // shows that the program has got going.
        ASSERT_TRUE(waitForText(log, "starting, root " + root.path()));
        kill(pid, signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal;
        // The process has been reaped by now, so the log shows that it went through its orderly
        // end and did not merely exit with 0.
        EXPECT_TRUE(waitForText(log, "vimmera stopped"));
        // Temporary files stay inside the box root.
        EXPECT_TRUE(pf::fileExists(root.pathFor("var/tmp")));
    }
}

TEST(VimmeraProgram, TheMediaCoreStartsWithTheRunLoopAndIsCleanedUpWhenItEnds) {
    SetUpRoot root;
    pid_t pid = startVimmera(root.path());
    ASSERT_GT(pid, 0);
    const std::string media = root.pathFor("var/mobile/Library/Caches/Vimmera/VimmeraMedia");
    bool started = false;
    // Up to 500 waits of 20 ms, about 10 seconds, for the folder to appear; `started` in the
    // condition ends the loop on the first sighting.
    for (int i = 0; i < 500 && !started; ++i) {
        started = std::filesystem::is_directory(media);
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Not fatal on purpose of order: the child still has to be signalled and reaped below even
    // when the folder never showed up.
    EXPECT_TRUE(started);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The media core's clean-up writes its own preference domain.
    EXPECT_TRUE(pf::fileExists(root.pathFor("var/mobile/Library/Preferences/com.zelto.dorvane.Lumora.plist")));
}

TEST(VimmeraProgram, PlaysAnEventsFileHeadlessAndWritesTheFrameAndTheDump) {
    SetUpRoot root;
    std::string events = root.pathFor("walk.events");
    // The first line is a comment and does not count, which leaves the four events the output has
    // to report below. Times may be whole or fractional seconds, and text: is an event beside the
    // buttons.
    ASSERT_TRUE(pf::writeFileAtomically(events, "# along the screen and back\n0 Right\n0.5 Right\n1 text:abc\n2 Menu\n"));
    std::string png = root.pathFor("frame.png"), dump = root.pathFor("screen.txt");
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                        " --headless --events " + events + " --screenshot " + png +
                                        " --dump " + dump + " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    EXPECT_NE(out.find("played 4 events"), std::string::npos) << out;
    // Decoding the picture shows more than that the file exists: it has to be a readable image, of
    // the same 1280 x 720 as the control listed in the dump.
    auto image = pf::Image::imageWithContentsOfFile(png);
    ASSERT_TRUE(image) << out;
    EXPECT_EQ(image->width(), 1280);
    EXPECT_EQ(image->height(), 720);
    auto text = pf::readTextFile(dump);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("GXKeyCommandControl (0, 0, 1280 x 720)"), std::string::npos) << *text;
    EXPECT_NE(text->find("GXControllerStack \"stack\""), std::string::npos) << *text;
}

// The shipped walk to the language chooser ends on it: a walk that misses its screen (one Right
// too few, a row too many) leaves another controller on top.
TEST(VimmeraProgram, TheLanguageWalkEndsWithTheChooserOnTop) {
    SetUpRoot root;
    std::string dump = root.pathFor("screen.txt");
    int status = -1;
    // The path of the events file comes from a macro, as the binary's does, so the test plays that
    // very file and not a copy written here.
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() + " --headless --events " +
                                        VIMMERA_TEST_LANGUAGE_EVENTS + " --dump " + dump + " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    auto text = pf::readTextFile(dump);
    ASSERT_TRUE(text) << out;
    // rfind at 0 ties the text to the start of the dump, where the stack is listed from the top.
    // The newline after each name makes it the whole name, and the second line shows what the
    // chooser was opened from.
    EXPECT_EQ(text->rfind("Controller stack (top first):\n  KRXLanguageChooserController\n  SettingsGeneralViewController\n", 0),
              0u)
        << text->substr(0, 300);
}

TEST(VimmeraProgram, TheScreenReaderSwitchedOnSpeaksAndTheDumpListsWhatWasSaid) {
    SetUpRoot root;
    std::string events = root.pathFor("walk.events");
    // The press comes late, at 12 seconds, to let the menu and the reader come up. The wait at 14
    // keeps the run going for two more seconds, so what the press made the reader say is in the
    // dump.
    ASSERT_TRUE(pf::writeFileAtomically(events, "12 Right\n14 wait\n"));
    std::string dump = root.pathFor("screen.txt");
    int status = -1;
    // The leading assignment works because a shell runs the command, and it holds for this one
    // command only.
    std::string out = runAndCapture("VIMMERA_SPEECH=fake " + std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                        " --headless --screen-reader on --events " + events + " --dump " + dump + " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    auto text = pf::readTextFile(dump);
    ASSERT_TRUE(text);
    // The searches below begin at this position, so a title that also stands in the screen part of
    // the dump cannot pass for something spoken.
    size_t spoken = text->find("Spoken:\n");
    ASSERT_NE(spoken, std::string::npos) << *text;
    EXPECT_NE(text->find("pitch 1.00 default Screen reader on\n", spoken), std::string::npos) << *text;
    // The main menu's entries say themselves as the focus reaches them: the second one after
    // Right. (On a loaded machine the menu may still show its loading entry when the reader
    // starts, so the first entry is not always the first thing said.)
    EXPECT_NE(text->find("pitch 1.00 default TV Shows\n  pitch 1.00 default Button\n", spoken), std::string::npos)
        << *text;
}

TEST(VimmeraProgram, RefusesAMalformedEventsFileNamingItsLineAndPlaysNothing) {
    SetUpRoot root;
    std::string events = root.pathFor("bad.events");
    ASSERT_TRUE(pf::writeFileAtomically(events, "0 Right\n\n1.5 Sideways\n2 Menu\n"));
    std::string png = root.pathFor("frame.png");
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                        " --headless --events " + events + " --screenshot " + png +
                                        " 2>&1",
                                    &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    EXPECT_NE(out.find(events + ": line 3: unknown button \"Sideways\""), std::string::npos) << out;
    // Not even the good first event may be played: the file has to be read to its end before
    // anything runs.
    EXPECT_EQ(out.find("played"), std::string::npos) << out;
    EXPECT_FALSE(pf::fileExists(png));
}

TEST(VimmeraProgram, ReadsItsOptionsInOnePlace) {
    // One command line and what it should parse to. The members from extrasURL on have defaults,
    // so most rows stop at `events`; a row that sets a later one has to spell out those before it.
    // screenReader is optional to tell "not given" from "off".
    struct Case {
        std::vector<const char*> args;
        bool ok;
        std::string screenshot;
        double after;
        bool headless;
        std::string root;
        std::string events;
        std::string extrasURL = "";
        bool systemServices = false;
        std::optional<bool> screenReader = std::nullopt;
        std::string launchURL = "";
    };
    // Rows with `ok` false need no meaningful values after it, since the loop leaves them once the
    // message is checked. Giving --root twice shows that the last one wins: "a", then "b", yields
    // "b". For --after, 1.5 is taken, while 3601, "inf" and "soon" are refused.
    const Case cases[] = {
        {{"vimmera", "--launch-url", "vimmera://launch?Class=KRXApplianceGlue+Method=music"}, true, "", 0, false, "", "",
         "", false, std::nullopt, "vimmera://launch?Class=KRXApplianceGlue+Method=music"},
        {{"vimmera", "--launch-url", "launch?Class=KRXApplianceGlue"}, false, "", 0, false, "", ""},
        {{"vimmera", "--launch-url", "vimmera:"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screen-reader", "on"}, true, "", 0, false, "", "", "", false, true},
        {{"vimmera", "--screen-reader", "off"}, true, "", 0, false, "", "", "", false, false},
        {{"vimmera", "--screen-reader", "yes"}, false, "", 0, false, "", ""},
        {{"vimmera", "--system-services", "--headless"}, true, "", 0, true, "", "", "", true},
        {{"vimmera"}, true, "", 0, false, "", ""},
        {{"vimmera", "--extras-url", "https://127.0.0.1:8443/app.js"}, true, "", 0, false, "", "", "https://127.0.0.1:8443/app.js"},
        {{"vimmera", "--extras-url", "http://127.0.0.1/app.js"}, false, "", 0, false, "", ""},
        {{"vimmera", "--extras-url"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screenshot", "out.png"}, true, "out.png", 0, false, "", ""},
        {{"vimmera", "--screenshot", "out.png", "--after", "1.5"}, true, "out.png", 1.5, false, "", ""},
        {{"vimmera", "--headless", "--root=/tmp/box"}, true, "", 0, true, "/tmp/box", ""},
        {{"vimmera", "--root", "a", "--root", "b"}, true, "", 0, false, "b", ""},
        {{"vimmera", "--events", "e", "--dump", "d", "--screenshot", "s"}, true, "s", 0, false, "", "e"},
        {{"vimmera", "--headless", "--other"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screenshot"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screenshot", "x", "--after", "soon"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screenshot", "x", "--after", "3601"}, false, "", 0, false, "", ""},
        {{"vimmera", "--screenshot", "x", "--after", "inf"}, false, "", 0, false, "", ""},
    };
    for (const auto& c : cases) {
        std::string message;
        // The argument array carries no closing null pointer, so the parser has to go by the
        // count. With "vimmera --screenshot" the count is 2, and that alone says that the file
        // name is absent.
        auto options = vimmera::parseProgramOptions(int(c.args.size()), c.args.data(), &message);
        // Fatal, because the options are dereferenced below. The last argument is printed to tell
        // which row it was.
        ASSERT_EQ(options.has_value(), c.ok) << c.args.back() << ": " << message;
        if (!options) {
            // A refusal must come with a reason; the exact texts are checked against the program
            // itself in the next test.
            EXPECT_FALSE(message.empty());
            continue;
        }
        EXPECT_EQ(options->output.screenshotPath, c.screenshot);
        // Exact comparison is fine for these values: 0 and 1.5 have exact binary forms.
        EXPECT_EQ(options->output.screenshotAfter, c.after);
        EXPECT_EQ(options->output.headless, c.headless);
        EXPECT_EQ(options->root, c.root);
        EXPECT_EQ(options->eventsPath, c.events);
        EXPECT_EQ(options->extrasURL, c.extrasURL);
        EXPECT_EQ(options->systemServices, c.systemServices) << c.args.back();
        EXPECT_EQ(options->screenReader, c.screenReader) << c.args.back();
        EXPECT_EQ(options->launchURL, c.launchURL) << c.args.back();
    }
}

// Each refusal is one line naming the reason, with status 2, and nothing runs.
TEST(VimmeraProgram, RefusesBadCommandLinesWithOneLineSayingWhy) {
    SetUpRoot root;
    std::string box = root.path();
    // A regular file placed where rows below need a folder, to provoke "Not a directory" both for
    // the path itself and for one beneath it.
    std::string aFile = root.pathFor("a-file");
    ASSERT_TRUE(pf::writeFileAtomically(aFile, "x"));
    // A valid events file, so that the rows that use it get past --events and are refused for the
    // other option.
    std::string events = root.pathFor("walk.events");
    ASSERT_TRUE(pf::writeFileAtomically(events, "0 Right\n"));
    struct Case {
        std::vector<std::string> args;
        std::string firstLine;
    };
    // The expected lines are compared in full, wording included. An option is not taken as
    // another's value: in "--screenshot --headless" the file name counts as absent. An empty value
    // gets its own message, different from the one for no value at all.
    const Case cases[] = {
        {{"--screenshot"}, "vimmera: --screenshot needs a file name"},
        {{"--screenshot", "--headless"}, "vimmera: --screenshot needs a file name"},
        {{"--root"}, "vimmera: --root needs a folder name"},
        {{"--events"}, "vimmera: --events needs a file name"},
        {{"--events", "--dump", "x.txt"}, "vimmera: --events needs a file name"},
        {{"--events", events, "--dump"}, "vimmera: --dump needs a file name"},
        {{"--screenshot", "x.png", "--after"}, "vimmera: --after needs a number of seconds"},
        {{"--no-such-option"}, "vimmera: unknown option '--no-such-option' (vimmera --help lists the options)"},
        {{"stray"}, "vimmera: unexpected argument 'stray' (vimmera --help lists the options)"},
        {{"--headless=maybe"}, "vimmera: --headless takes no value"},
        {{"--screenshot", "x.png", "--after", "nan"},
         "vimmera: --after needs a number of seconds from 0 to 3600, not \"nan\""},
        {{"--root", ""}, "vimmera: --root needs a folder name, not an empty one"},
        {{"--after", "1"}, "vimmera: --after only says when to take the --screenshot, and there is none"},
        {{"--events", events, "--screenshot", "x.png", "--after", "1"},
         "vimmera: --after does not go with --events: the events file's times say when the frame is taken"},
        {{"--dump", "x.txt"}, "vimmera: --dump is written after an --events run, and there is none"},
        {{"--extras-url", "http://127.0.0.1/app.js"}, "vimmera: --extras-url needs an https URL"},
        {{"--extras-url", ""}, "vimmera: --extras-url needs an https URL, not an empty one"},
        {{"--launch-url", "/launch?Class=KRXApplianceGlue"}, "vimmera: --launch-url needs an absolute URL"},
        {{"--launch-url", ""}, "vimmera: --launch-url needs an absolute URL, not an empty one"},
        {{"--screen-reader", "loud"}, "vimmera: --screen-reader needs on or off"},
        {{"--run-test"}, "vimmera: --run-test needs a test name"},
        {{"--run-test", ""}, "vimmera: --run-test needs a test name, not an empty one"},
        {{"--events", events, "--run-test", "LogTest"},
         "vimmera: --run-test does not go with --events: the test's own end ends the run"},
        {{"--root", box, "--events", events, "--dump", box}, "vimmera: cannot write " + box + ": Is a directory"},
        {{"--root", box, "--screenshot", box + "/missing/x.png"},
         "vimmera: cannot write " + box + "/missing/x.png: No such file or directory"},
        {{"--root", box, "--screenshot", aFile + "/x.png"}, "vimmera: cannot write " + aFile + "/x.png: Not a directory"},
        {{"--root", aFile}, "vimmera: cannot use " + aFile + " as the box root: Not a directory"},
        {{"--root", aFile + "/box"}, "vimmera: cannot use " + aFile + "/box as the box root: Not a directory"},
    };
    for (const auto& c : cases) {
        ProgramRun run = runProgram(c.args);
        // Each argument is put in quotes for the failure message, so that an empty one still
        // shows, as ''.
        std::string args;
        for (const auto& a : c.args) args += " '" + a + "'";
        EXPECT_EQ(run.status, 2) << args << "\n" << run.errors;
        EXPECT_EQ(run.firstLine, c.firstLine) << args;
        // Together with the check of the first line this means that the reason is the only
        // message: no second complaint and no usage text under the same prefix.
        EXPECT_EQ(messageLineCount(run.errors), 1u) << args << "\n" << run.errors;
    }
    // A refused root is left as it was: nothing was written into or beside it.
    EXPECT_EQ(*pf::readTextFile(aFile), "x");
}

TEST(VimmeraProgram, RunsANamedPerformanceTestAndExitsByItsOutcome) {
    SetUpRoot root;
    struct Case {
        const char* name;
        int status;
        const char* output;
    };
    // The three outcomes have their own statuses: 0 for a test that finished, 2 for a name that is
    // not known, 1 for a test that ran and failed. stderr is dropped, so the compared output is
    // stdout alone, and an unknown name leaves that empty.
    const Case cases[] = {
        {"LogTest", 0, "started LogTest\nfinished LogTest\n"},
        {"Nope", 2, ""},
        // A bare root names no video service: the channel's test screen fails at its first page.
        {"YouTubePlayTest", 1, "failed YouTubePlayTest { error = \"No video service is configured.\"; }\n"},
    };
    for (const Case& c : cases) {
        int status = -1;
        // Should the run hang, timeout ends it with 124, which matches none of the rows.
        std::string out = runAndCapture("timeout 60 " + std::string(VIMMERA_BINARY) + " --root " + root.path() +
                                            " --headless --run-test " + c.name + " 2>/dev/null",
                                        &status);
        EXPECT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
        EXPECT_EQ(out, c.output) << c.name;
    }
}

TEST(VimmeraProgram, HelpListsEveryOptionAndTheButtons) {
    int status = -1;
    std::string out = runAndCapture(std::string(VIMMERA_BINARY) + " --help", &status);
    EXPECT_EQ(status, 0);
    // The button names are searched with a space before them, so they have to begin a word in the
    // help text.
    for (const char* word : {"--root", "--headless", "--screenshot", "--after", "--events", "--dump", "--extras-url",
                             "--system-services", "--screen-reader", "--run-test", "--version", "--help", " Right", " Select", " Menu", " PlayPause", "text:"})
        EXPECT_NE(out.find(word), std::string::npos) << word << "\n" << out;
}

TEST(VimmeraProgram, AMalformedDisplayModesListIsReportedAndTheDefaultsUsed) {
    SetUpRoot root;
    std::string png = root.pathFor("frame.png");
    // The second argument becomes VIMMERA_DISPLAY_MODES for this run only. Its first mode is well
    // formed and the second is not, and the message below quotes the list as a whole.
    ProgramRun run = runProgram({"--root", root.path(), "--headless", "--screenshot", png}, "1920x1080,wide");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.firstLine, "vimmera: VIMMERA_DISPLAY_MODES \"1920x1080,wide\" is not a list of modes such as "
                             "\"1920x1080,1280x720\"; using the default modes");
    // Unlike a bad command line this is only a warning: one message, status 0, and the picture is
    // still taken.
    EXPECT_EQ(messageLineCount(run.errors), 1u) << run.errors;
    EXPECT_TRUE(pf::Image::imageWithContentsOfFile(png));
}

// What is not a regular file of a bounded size is refused at once, before anything is read from
// it: a device that never ends, a pipe with no writer, a file too large.
TEST(VimmeraProgram, RefusesEventsFilesThatCouldNotEnd) {
    SetUpRoot root;
    std::string fifo = root.pathFor("events.fifo");
    // Nobody opens this pipe for writing, so an ordinary open for reading would block; the kind of
    // file has to be found out before that.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string large = root.pathFor("large.events");
    {
        // Eight bytes a line, repeated up to 17 MiB, give 2,228,224 valid events. The size, above
        // the limit of 16 MiB, is therefore the only ground for refusing the file. The block lets
        // go of the big string before the runs start.
        std::string line = "0 Right\n";
        std::string text;
        while (text.size() < 17 * 1024 * 1024) text += line;
        ASSERT_TRUE(pf::writeFileAtomically(large, text));
    }
    struct Case {
        std::string path;
        std::string firstLine;
    };
    // One row for each kind of refusal. The last is the box root itself: a folder that exists and
    // can be read, but is no events file.
    const Case cases[] = {
        {"/dev/zero", "vimmera: /dev/zero: is a character device, not a regular file"},
        {fifo, "vimmera: " + fifo + ": is a pipe, not a regular file"},
        {large, "vimmera: " + large + ": is larger than 16 MiB"},
        {root.path(), "vimmera: " + root.path() + ": is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        ProgramRun run = runProgram({"--root", root.path(), "--events", c.path});
        EXPECT_EQ(run.status, 2) << c.path << "\n" << run.errors;  // 124 had it waited for the time-out
        EXPECT_EQ(run.firstLine, c.firstLine) << run.errors;
    }
}

TEST(VimmeraProgram, AnEventAllowsATrailingComment) {
    SetUpRoot root;
    std::string events = root.pathFor("commented.events");
    // The first line uses spaces and the second tabs, between the fields as well as before the
    // comment, so both have to be accepted as separators.
    ASSERT_TRUE(pf::writeFileAtomically(events, "1 Right # to the second tile\n2\tMenu\t# and back\n"));
    ProgramRun run = runProgram({"--root", root.path(), "--events", events});
    EXPECT_EQ(run.status, 0) << run.errors;
    // Nothing may be said about the comments on stderr, neither an error nor a warning. Only
    // stderr is kept by runProgram, so what the program writes to stdout has no part in this
    // count.
    EXPECT_EQ(messageLineCount(run.errors), 0u) << run.errors;
}

// The store demo question of Settings, General (About's hidden sequence, then Select) is a modal
// alert: the events after it reach it, and a script that ends with it up ends the run with it in
// the dump. Settings is four entries right of the focused Movies.
TEST(VimmeraProgram, AnEventsRunAnswersAModalAlertOrEndsWithItUp) {
    // The times count from the start of the run, not from the line before. Four presses to the
    // right reach Settings, the two Selects open it and General, and the presses from 13.7 on lead
    // to the Select at 15.7 that raises the alert.
    const std::string toTheAlert = "10.5 Right\n10.8 Right\n11.1 Right\n11.4 Right\n11.7 Select\n12.7 Select\n"
                                   "13.7 Right\n14.2 Left\n14.7 Right\n15.2 Right\n15.7 Select\n";
    struct Case {
        const char* tail;
        // The first tail only waits until 17.2, 1.5 seconds after the alert was asked for, so the
        // run ends with it still up. The second answers it with the Select at 16.2 and then moves
        // on, so the dump must not contain it.
        bool alertShown;
    } cases[] = {{"17.2 wait\n", true}, {"16.2 Select\n17.2 Down\n18.2 wait\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // Each case gets its own root, so that what answering the alert may change in one run does
        // not reach the other.
        SetUpRoot root;
        root.provisionStoreDemoSequence();
        std::string events = root.pathFor("alert.events"), dump = root.pathFor("screen.txt");
        ASSERT_TRUE(pf::writeFileAtomically(events, toTheAlert + c.tail));
        ProgramRun run = runProgram({"--root", root.path(), "--headless", "--events", events, "--dump", dump});
        ASSERT_EQ(run.status, 0) << run.errors;
        std::ifstream file(dump);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Expected in both cases: the alert lies over this screen, and it is still there after the
        // answer.
        EXPECT_NE(text.find("SettingsGeneralViewController"), std::string::npos) << text;
        // Compares "was found" with the expected value, so one line checks for presence in the
        // first case and for absence in the second.
        EXPECT_EQ(text.find("Switch this box to store demo mode?") != std::string::npos, c.alertShown) << text;
    }
}

// "--events -": the lines come as they are written, the way the crawler (tests/crawl/) steps the
// box; a dump line is answered on stdout once its file is whole, also from inside a modal
// dialog's loop, and a bad line is reported and skipped while the run goes on.
TEST(VimmeraProgram, AnEventsRunFromStandardInputAnswersEachDumpOnceItIsWritten) {
    SetUpRoot root;
    root.provisionStoreDemoSequence();
    // Two pipes: the test writes events into `input` and reads the program's words from `output`.
    // stdout and stderr share the second one, so `said` holds answers and complaints in one text.
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        // The child must not keep the write end of its own input, or it would remain a writer and
        // the end of input would not reach it when the test closes its side.
        close(input[1]);
        close(output[0]);
        execlp("timeout", "timeout", "120", VIMMERA_BINARY, "--root", root.path().c_str(), "--headless", "--events", "-",
               nullptr);
        _exit(127);
    }
    close(input[0]);
    // The parent's copy of the write end has to go, so that fgets sees the end of the stream once
    // the program exits, and `await` returns false instead of blocking.
    close(output[1]);
    FILE* answers = fdopen(output[0], "r");
    std::string said;
    // Writes to the descriptor directly, with no stdio buffer between, so the lines are in the
    // pipe when this returns.
    auto send = [&](const std::string& lines) { ASSERT_EQ(write(input[1], lines.data(), lines.size()), ssize_t(lines.size())); };
    // Reads what the program says until `line` (false at its end).
    auto await = [&](const std::string& line) {
        // Lines that are not the awaited one are passed over but kept in `said`, for the failure
        // messages and for the check on the bad line at the end. The match is on the whole line
        // with its newline.
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, answers)) {
            said += buffer;
            if (std::string(buffer) == line + "\n") return true;
        }
        return false;
    };
    const std::string atTheAlert = root.pathFor("alert.txt"), after = root.pathFor("after.txt");
    // Settings, General, its store demo row: the alert asks; each time counts from the line before.
    send("10.5 Right\n0.3 Right\n0.3 Right\n0.3 Right\n0.3 Select\n1 Select\n1 Right\n0.5 Left\n0.5 Right\n0.5 Right\n0.5 Select\n"
         "1 wait\n0 dump " + atTheAlert + "\n");
    // The answer is the only signal that the dump may be read: it comes after the file is
    // complete, so no sleep or polling is needed here.
    ASSERT_TRUE(await("vimmera: wrote " + atTheAlert)) << said;
    auto text = pf::readTextFile(atTheAlert);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Switch this box to store demo mode?"), std::string::npos) << *text;
    // A dump asked for by an event opens with the focus and has a log part, whereas in
    // TheLanguageWalkEndsWithTheChooserOnTop the --dump file opens with the controller stack.
    EXPECT_EQ(text->rfind("Focus: ", 0), 0u) << *text;
    EXPECT_NE(text->find("\nLog:\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("SettingsGeneralViewController"), std::string::npos) << *text;
    send("0 Jump\n0 Select\n1 Down\n1 wait\n0 dump " + after + "\n");
    ASSERT_TRUE(await("vimmera: wrote " + after)) << said;
    text = pf::readTextFile(after);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("Switch this box to store demo mode?"), std::string::npos) << *text;
    // Closing the pipe is the end of the script. Of the 18 lines sent all but "Jump" count as
    // played, waits and dumps included, which makes the 17 awaited next.
    close(input[1]);
    EXPECT_TRUE(await("vimmera: played 17 events")) << said;
    fclose(answers);
    int status = 0;
    // Comes after the closing message was read, so the program has nothing of note left to say
    // when it is reaped.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << said;
    EXPECT_NE(said.find("vimmera: standard input: line 14: unknown button \"Jump\""), std::string::npos) << said;
}

TEST(VimmeraProgram, ATerminationSignalEndsAnEventsRunAtOnceAndWritesNothing) {
    for (int signal : {SIGTERM, SIGINT}) {
        SetUpRoot root;
        std::string events = root.pathFor("long.events");
        std::string text;
        // All 100,000 events are due at time 0, alternately Right and Left, so the script has no
        // pause in it: the signal has to take effect while there are still events ready to play.
        for (int i = 0; i < 100000; ++i) text += i % 2 ? "0 Left\n" : "0 Right\n";
        ASSERT_TRUE(pf::writeFileAtomically(events, text));
        std::string dump = root.pathFor("screen.txt"), png = root.pathFor("frame.png");
        // Forked here and not through startVimmera, which passes only --root. Both output files
        // are asked for, so that their absence at the end means something.
        pid_t pid = fork();
        if (pid == 0) {
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, STDERR_FILENO);
            dup2(devnull, STDOUT_FILENO);
            execl(VIMMERA_BINARY, VIMMERA_BINARY, "--root", root.path().c_str(), "--events", events.c_str(),
                  "--dump", dump.c_str(), "--screenshot", png.c_str(), nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        std::string log = root.pathFor("var/mobile/Library/Logs/com.zelto.dorvane.log");
        // As with the idle run, the signal waits for the log line, so that it meets a program that
        // has started.
        ASSERT_TRUE(waitForText(log, "starting, root " + root.path()));
        kill(pid, signal);
        // Far more than the run needs to end, and far less than the script takes to play.
        int status = 0;
        pid_t ended = 0;
        // WNOHANG gives 0 while the child runs and its pid once it has ended. The loop polls for
        // about 10 seconds, 500 times 20 ms, where a blocking wait would hold the test until the
        // script was through.
        for (int i = 0; i < 500 && ended == 0; ++i) {
            ended = waitpid(pid, &status, WNOHANG);
            if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The child is killed and reaped before FAIL, because FAIL returns from the test and would
        // leave the process running.
        if (ended == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the run went on after signal " << signal;
        }
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        // The program exits by itself with 128 plus the signal number: 143 for SIGTERM (15), 130
        // for SIGINT (2). Without an events file the same signals end it with 0, so a caller can
        // tell a script that was cut short from one that was played.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        // An interrupted run must not leave a dump or a picture that could be taken for the result
        // of the whole script.
        EXPECT_FALSE(pf::fileExists(dump));
        EXPECT_FALSE(pf::fileExists(png));
    }
}
