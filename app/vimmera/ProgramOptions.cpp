#include "app/vimmera/ProgramOptions.h"

#include "app/vimmera/EventScript.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URL.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"

#include <CLI/CLI.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vimmera {

namespace {

// Longer than any screenshot wait a developer asks for; keeps a typo from waiting for hours.
constexpr double kLongestScreenshotWait = 3600;
constexpr const char* kDefaultDisplayModes = "1920x1080,1280x720";

struct ValueOption {
    const char* name;
    const char* need;  // what its value is, for "--x needs …"
};
constexpr ValueOption kValueOptions[] = {
    {"--root", "a folder name"},
    {"--screenshot", "a file name"},
    {"--after", "a number of seconds"},
    {"--events", "a file name"},
    {"--dump", "a file name"},
    {"--extras-url", "an https URL"},
    {"--launch-url", "an absolute URL"},
    {"--screen-reader", "on or off"},
    {"--run-test", "a test name"},
};

std::string needOf(const std::string& name) {
    for (const auto& option : kValueOptions)
        if (name == option.name) return name + " needs " + option.need;
    return {};
}

bool fail(std::string* message, const std::string& why) {
    if (message) *message = why;
    return false;
}

// The option a parser error is about, by the name its message starts with.
std::string needNamedIn(const std::string& error) {
    for (const auto& option : kValueOptions) {
        std::string name = option.name;
        if (error.rfind(name + ":", 0) == 0 || error.rfind(name + " ", 0) == 0) return needOf(name);
    }
    return {};
}

constexpr const char* kFlags[] = {"-h", "--help", "--version", "--headless", "--system-services"};

// Whether a value is another option of the command line, which a missing value lets the parser
// take as the value.
bool isOptionName(const std::string& value) {
    std::string name = value.substr(0, value.find('='));
    for (const char* flag : kFlags)
        if (name == flag) return true;
    for (const auto& option : kValueOptions)
        if (name == option.name) return true;
    return false;
}

bool readSeconds(const std::string& text, double* seconds) {
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end || errno == ERANGE || !std::isfinite(value) ||
        value < 0 || value > kLongestScreenshotWait)
        return false;
    *seconds = value;
    return true;
}

// A scheme ("vimmera:"), as the shell's own launch URLs have, and something after it.
bool isAbsoluteURL(const std::string& text) {
    pf::URL url = pf::URL::URLWithString(text);
    return url && !url.scheme().empty() && text.size() > url.scheme().size() + 1;
}

std::string systemReason(int error) { return std::strerror(error); }

// Whether a file can be created or replaced at `path`, without touching it.
bool checkWritable(const std::string& path, std::string* message) {
    auto cannot = [&](int error) {
        return fail(message, "cannot write " + path + ": " + systemReason(error));
    };
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return cannot(EISDIR);
        if (access(path.c_str(), W_OK) != 0) return cannot(errno);
        return true;
    }
    if (errno != ENOENT) return cannot(errno);
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    if (stat(folder.c_str(), &info) != 0) return cannot(errno);
    if (!S_ISDIR(info.st_mode)) return cannot(ENOTDIR);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return cannot(errno);
    return true;
}

}  // namespace

std::optional<ProgramOptions> parseProgramOptions(int argc, const char* const* argv,
                                                  std::string* message) {
    auto refuse = [&](const std::string& why) -> std::optional<ProgramOptions> {
        if (message) *message = why;
        return std::nullopt;
    };
    ProgramOptions options;
    std::string after;
    CLI::App app("vimmera");
    app.set_help_flag();
    app.allow_extras();
    // As before: an option given twice takes its last value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.add_flag("-h,--help", options.showHelp);
    app.add_flag("--version", options.showVersion);
    app.add_flag("--headless", options.output.headless);
    app.add_flag("--system-services", options.systemServices);
    CLI::Option* root = app.add_option("--root", options.root);
    CLI::Option* screenshot = app.add_option("--screenshot", options.output.screenshotPath);
    CLI::Option* afterOption = app.add_option("--after", after);
    CLI::Option* events = app.add_option("--events", options.eventsPath);
    CLI::Option* dump = app.add_option("--dump", options.dumpPath);
    CLI::Option* extrasURL = app.add_option("--extras-url", options.extrasURL);
    CLI::Option* launchURL = app.add_option("--launch-url", options.launchURL);
    std::string screenReader;
    CLI::Option* screenReaderOption = app.add_option("--screen-reader", screenReader);
    CLI::Option* runTest = app.add_option("--run-test", options.runTest);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        std::string what = error.what();
        std::string need = needNamedIn(what);
        if (!need.empty()) return refuse(need);
        // Only a flag given a value ("--headless=yes") is left for the parser to refuse.
        for (const char* flag : kFlags)
            if (what.find(std::string(flag) + " ") != std::string::npos)
                return refuse(std::string(flag) + " takes no value");
        return refuse(what);
    }
    if (options.showHelp || options.showVersion) return options;

    // An empty value is a value a script forgot to fill in, not a choice.
    for (auto [option, value] : {std::pair{root, &options.root},
                                 std::pair{screenshot, &options.output.screenshotPath},
                                 std::pair{afterOption, &after}, std::pair{events, &options.eventsPath},
                                 std::pair{dump, &options.dumpPath}, std::pair{extrasURL, &options.extrasURL},
                                 std::pair{launchURL, &options.launchURL},
                                 std::pair{screenReaderOption, &screenReader}, std::pair{runTest, &options.runTest}}) {
        if (!option->count()) continue;
        if (value->empty()) return refuse(needOf(option->get_name()) + ", not an empty one");
        if (isOptionName(*value)) return refuse(needOf(option->get_name()));
    }
    std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        return refuse((first.rfind("-", 0) == 0 ? "unknown option '" : "unexpected argument '") +
                      first + "' (vimmera --help lists the options)");
    }
    if (afterOption->count()) {
        if (!readSeconds(after, &options.output.screenshotAfter))
            return refuse("--after needs a number of seconds from 0 to 3600, not \"" + after + "\"");
        if (events->count())
            return refuse("--after does not go with --events: the events file's times say when the "
                          "frame is taken");
        if (!screenshot->count())
            return refuse("--after only says when to take the --screenshot, and there is none");
    }
    if (extrasURL->count() && options.extrasURL.rfind("https://", 0) != 0) return refuse(needOf("--extras-url"));
    if (launchURL->count() && !isAbsoluteURL(options.launchURL)) return refuse(needOf("--launch-url"));
    if (dump->count() && !events->count())
        return refuse("--dump is written after an --events run, and there is none");
    if (screenReaderOption->count()) {
        if (screenReader != "on" && screenReader != "off") return refuse(needOf("--screen-reader"));
        options.screenReader = screenReader == "on";
    }
    if (runTest->count() && events->count())
        return refuse("--run-test does not go with --events: the test's own end ends the run");
    return options;
}

std::string programUsage() {
    std::string buttons, line = " ";
    for (const std::string& name : remoteButtonNames()) {
        if (line.size() + name.size() > 76) {
            buttons += line + "\n";
            line = " ";
        }
        line += " " + name;
    }
    buttons += line + "\n";
    return "usage: vimmera [--root DIR] [--headless] [--screenshot FILE [--after SECONDS]] [--extras-url URL]\n"
           "               [--system-services] [--run-test NAME] [--launch-url URL]\n"
           "       vimmera [--root DIR] --events FILE [--screenshot FILE] [--dump FILE] [--extras-url URL]\n"
           "       vimmera --version | --help\n"
           "  --root DIR          keep the box's files under DIR (created when missing)\n"
           "  --headless          compose frames without opening a window\n"
           "  --screenshot FILE   write the composited frame as PNG and exit\n"
           "  --after SECONDS     wait that long (0 to 3600) before the screenshot\n"
           "  --events FILE       play the timed remote events of FILE headless on a manual clock,\n"
           "                      then write the --screenshot and the --dump and exit; \"-\" reads the\n"
           "                      lines from standard input as they come, each line's time counting\n"
           "                      from the line before\n"
           "  --dump FILE         with --events: write a text dump of the screen to FILE\n"
           "  --extras-url URL    open the store's application at that https URL once the menu\n"
           "                      is up (only a host the store's bag names opens)\n"
           "  --launch-url URL    once start-up is done, open the shell by that absolute URL as the\n"
           "                      shell itself would (vimmera://launch?Class=KRXApplianceGlue+\n"
           "                      Method=internet+id=CHANNEL opens a channel over the main menu)\n"
           "  --system-services   let the box change this machine: join and save networks, Bluetooth\n"
           "                      power and pairing, VPN starts, the time zone, login-manager locks\n"
           "                      (without it they stay in the program and are logged)\n"
           "  --screen-reader on|off  developer aid: switch the screen reader on or off for this root\n"
           "                      before start-up (no Settings screen switches it yet); with\n"
           "                      VIMMERA_SPEECH=fake, --dump adds what was spoken\n"
           "  --run-test NAME     once the main menu is up, run the performance test NAME (LogTest,\n"
           "                      YouTubePlayTest, ScreenSaverTest, MoviePreviewPlayTest), print\n"
           "                      \"started NAME\" and then \"finished NAME\" (exit 0) or \"failed NAME\"\n"
           "                      and its results (exit 1); no such test exits 2\n"
           "  --version           print the version and exit\n"
           "  -h, --help          print this and exit\n"
           "An events file has one event a line: seconds from the start, then a button or\n"
           "text:CHARACTERS (to the end of the line), or hid:LINE (a line for the scripted\n"
           "receiver of VIMMERA_HID=fake, such as hid:displayRecovery; a line it refuses stops\n"
           "the run), or dump FILE / screenshot FILE (the screen as it stands then: controllers,\n"
           "focus, new log lines and controls, or the frame; \"vimmera: wrote FILE\" follows on\n"
           "stdout); '#' starts a comment. It is a regular file\n"
           "of at most 16 MiB. The buttons (in any case, or by their kGXRemote… action names):\n" +
           buttons;
}

bool prepareOutputs(const ProgramOptions& options, std::string* message) {
    std::string root = pf::boxRoot();
    std::error_code error;
    if (!std::filesystem::create_directories(root, error) && error) {
        // A file in the way answers "File exists"; the reason that helps is that it is no folder.
        if (error == std::errc::file_exists) error = std::make_error_code(std::errc::not_a_directory);
        return fail(message, "cannot use " + root + " as the box root: " + error.message());
    }
    if (!std::filesystem::is_directory(root, error))
        return fail(message, "cannot use " + root + " as the box root: " + systemReason(ENOTDIR));
    if (access(root.c_str(), W_OK | X_OK) != 0)
        return fail(message, "cannot use " + root + " as the box root: " + systemReason(errno));
    if (!options.output.screenshotPath.empty() && !checkWritable(options.output.screenshotPath, message))
        return false;
    if (!options.dumpPath.empty() && !checkWritable(options.dumpPath, message)) return false;
    return true;
}

std::string checkDisplayModesVariable() {
    const char* value = std::getenv("VIMMERA_DISPLAY_MODES");
    if (!value || !*value) return {};  // unset: the defaults; empty: an unplugged display
    std::string text = value;
    size_t entries = 1;
    for (char c : text) entries += c == ',';
    if (PFDisplay::parseModes(text).size() == entries) return {};
    std::string warning = "VIMMERA_DISPLAY_MODES \"" + text + "\" is not a list of modes such as \"" +
                          kDefaultDisplayModes + "\"; using the default modes";
    unsetenv("VIMMERA_DISPLAY_MODES");
    return warning;
}

}  // namespace vimmera
