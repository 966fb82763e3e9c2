/*
 * Starts a D-Bus session bus or a PulseAudio server for a test, with its files in a given folder,
 * and runs client programs against it. Each start() fills in the folder and the environment first,
 * because spawning, the log and the clients all rely on them; it then spawns the daemon and polls
 * until it answers, ends or runs out of time. Daemon output goes to daemon.log, which serves both
 * as the text of failure reasons and as the bus's sign of readiness. Clients get the same
 * environment as the daemon, which is how they find it.
 */
#include "tests/support/media/PrivateSessionDaemons.h"

#include "tests/support/ChildProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vtest {

namespace {

// Bounds both the wait for a daemon and the run of each client. The message in waitUntil() spells
// the figure out, so the two change together.
constexpr double kReadySeconds = 5;

// A file that cannot be opened reads as empty, so a log that does not exist yet is simply not
// ready.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process's environment with `added` put over it; each entry must have the form NAME=value.
std::vector<std::string> environmentWith(const std::vector<std::string>& added) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& a : added) {
            auto eq = a.find('=');
            // Compares up to and including the '=': "HOME=/x" replaces HOME but leaves a variable
            // called HOMEPAGE alone.
            if (std::strncmp(*e, a.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) result.emplace_back(*e);
    }
    result.insert(result.end(), added.begin(), added.end());
    return result;
}

// Does not search PATH, so argv[0] must already be the path of the program. Gives -1 when the
// spawn fails.
pid_t spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                const std::string& output, bool errorsToOutput) {
    // posix_spawn takes pointers to writable strings, so the arguments are copied; the copies must
    // outlive the call.
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> env = environmentWith(environment);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncating matters to the bus: its readiness is read from this file, and an address left by
    // an earlier daemon would pass for the new one's. A symbolic link at this path is refused.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    // File actions run in the order they were added, so descriptor 1 is already the output file
    // when it is duplicated onto 2.
    if (errorsToOutput)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int error = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Within this namespace the name hides the pause() of unistd.h, which would sleep until a signal
// came.
void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

}  // namespace

void PrivateDaemon::stop() { endChild(_pid); }

std::string PrivateDaemon::log() const {
    std::string text = readFile(_folder + "/daemon.log");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // The end of the log is kept, since a daemon's last words tell why it stopped. Trailing
    // newlines are gone by now and do not use up the 500 bytes.
    if (text.size() > 500) text = "…" + text.substr(text.size() - 500);
    return text.empty() ? "no output" : text;
}

bool PrivateDaemon::spawn(const std::vector<std::string>& argv, std::string* reason) {
    std::string program = findProgram(argv[0]);
    if (program.empty()) {
        *reason = "missing program: " + argv[0];
        return false;
    }
    std::vector<std::string> args = argv;
    args[0] = program;
    // Errors go to the log as well, so that a failure reason can quote them.
    _pid = spawnWith(args, _environment, _folder + "/daemon.log", true);
    if (_pid <= 0) {
        *reason = "cannot start " + argv[0] + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// `ready` is a plain function pointer, so the lambdas passed here capture nothing and get the
// daemon as their argument. On failure the daemon is no longer running and `reason` ends with its
// log.
bool PrivateDaemon::waitUntil(const std::string& what, bool (*ready)(const PrivateDaemon&), std::string* reason) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kReadySeconds);
    // The deadline is looked at only between checks, so a slow check stretches the wait: a client
    // run begun at 4.9 s may itself take 5 s, and the wait then ends near 10 s.
    while (!ready(*this)) {
        int status = 0;
        if (waitpid(_pid, &status, WNOHANG) == _pid) {
            // waitpid has reaped the child, and the system may give its number to another process,
            // so it is forgotten here.
            _pid = -1;
            *reason = what + " ended: " + log();
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *reason = what + " not answering after 5 s: " + log();
            stop();
            return false;
        }
        pause();
    }
    return true;
}

// Gives the client's standard output; its errors are dropped. `status` is the exit code, or -1
// when the program is missing, does not start, overruns or dies from a signal, so an empty result
// alone does not mean failure.
std::string PrivateDaemon::run(const std::vector<std::string>& argv, int* status) const {
    std::string program = findProgram(argv[0]);
    if (status) *status = -1;
    if (program.empty()) return {};
    std::vector<std::string> args = argv;
    args[0] = program;
    static int counter = 0;
    // The process id and the counter keep the output files of separate runs apart when they share
    // the folder.
    std::string output = _folder + "/client-" + std::to_string(getpid()) + "-" + std::to_string(++counter) + ".out";
    pid_t pid = spawnWith(args, _environment, output, false);
    if (pid <= 0) return {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kReadySeconds);
    int result = 0;
    while (waitpid(pid, &result, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waits without a bound, which SIGKILL keeps short, so that no zombie is left.
            waitpid(pid, &result, 0);
            unlink(output.c_str());
            return {};
        }
        pause();
    }
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    std::string text = readFile(output);
    unlink(output.c_str());
    return text;
}

bool PrivateSessionBus::start(const std::string& folder, std::string* reason, bool everyUser) {
    _folder = folder;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // With 0711 other users can pass through the folder to the socket but cannot list it; 0700
    // keeps them out altogether.
    chmod(folder.c_str(), everyUser ? 0711 : 0700);
    // A socket file left by an earlier bus would make binding the same path fail.
    unlink((folder + "/bus").c_str());
    _environment = {"DBUS_SESSION_BUS_ADDRESS=" + address()};
    std::vector<std::string> daemon = {"dbus-daemon", "--session", "--nofork", "--address=" + address(),
                                       "--print-address"};
    // A plain session bus accepts only the user who runs it, so a bus for every user needs a
    // configuration with a policy of its own.
    if (everyUser) {
        const std::string config = folder + "/bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>" << address()
                              << "</listen><auth>EXTERNAL</auth><policy context=\"default\"><allow user=\"*\"/>"
                                 "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                 "<allow own=\"*\"/></policy></busconfig>\n";
        daemon = {"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address"};
    }
    if (!spawn(daemon, reason)) return false;
    // The socket file appears when the daemon binds it, a moment before it listens, and a client
    // that comes in between is refused; the address is printed only once it listens.
    return waitUntil("dbus-daemon", [](const PrivateDaemon& d) {
        const std::string text = readFile(d.folder() + "/daemon.log");
        for (size_t line = 0; line < text.size();) {
            const size_t end = text.find('\n', line);
            // Only a line closed by a newline counts, so an address still being written waits for
            // the next poll. Every line is tried, because warnings share the log and may come
            // before the address.
            if (end == std::string::npos) return false;
            if (text.compare(line, 5, "unix:") == 0) return true;
            line = end + 1;
        }
        return false;
    }, reason);
}

bool PrivatePulseAudio::start(const std::string& folder, std::string* reason, const std::string& sinkArguments) {
    _folder = folder;
    std::error_code ignored;
    for (const char* sub : {"/pulse", "/home", "/run"}) std::filesystem::create_directories(folder + sub, ignored);
    // A runtime folder has to be closed to other users.
    chmod((folder + "/run").c_str(), 0700);
    // Its state and runtime files in its own folder, not in those the test program's sound clients use.
    _environment = {"HOME=" + folder + "/home", "XDG_RUNTIME_DIR=" + folder + "/run", "PULSE_SERVER=" + server(),
                    "PULSE_RUNTIME_PATH=" + folder + "/run/pulse", "PULSE_STATE_PATH=" + folder + "/home/.config/pulse",
                    "PULSE_CONFIG_PATH=" + folder + "/home/.config/pulse",
                    "PULSE_COOKIE=" + folder + "/home/.config/pulse/cookie",
                    // A daemon of the test never looks for the user's bus.
                    "DBUS_SESSION_BUS_ADDRESS=unix:path=" + folder + "/no-bus"};
    std::string sink = "module-null-sink sink_name=vtest";
    if (!sinkArguments.empty()) sink += " " + sinkArguments;
    // Readiness is tested with pactl; without it each check would fail and the wait would run out,
    // blaming the server.
    if (findProgram("pactl").empty()) {
        *reason = "missing program: pactl";
        return false;
    }
    // -n skips the default start-up script, so the server has just the modules named here. It
    // stays in the foreground, so the spawned process is the server itself, and it does not exit
    // when idle.
    if (!spawn({"pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
                "--load=module-native-protocol-unix socket=" + folder + "/pulse/native", "--load=" + sink},
               reason))
        return false;
    return waitUntil("pulseaudio", [](const PrivateDaemon& d) {
        int status = -1;
        static_cast<const PrivatePulseAudio&>(d).run({"pactl", "info"}, &status);
        return status == 0;
    }, reason);
}

// The exit status is dropped: a refused command and one that prints nothing both give an empty
// string.
std::string PrivatePulseAudio::pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv = {"pactl", "--server=" + server()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv);
}

// Gives the index of the loaded module, not that of the sink, or an empty string on failure. No
// shell is involved; the single quotes are for the module's own argument parser, so `properties`
// must not contain one.
std::string PrivatePulseAudio::addSink(const std::string& name, const std::string& properties) const {
    std::string index = pactl({"load-module", "module-null-sink", "sink_name=" + name, "sink_properties='" + properties + "'"});
    while (!index.empty() && index.back() == '\n') index.pop_back();
    return index;
}

std::string PrivatePulseAudio::firstStreamSink() const {
    // "list short" names a stream's sink by index: "index name driver …" for sinks.
    std::map<std::string, std::string> sinkByIndex;
    std::istringstream sinks(pactl({"list", "short", "sinks"}));
    // getline takes the rest of each row, whose sample format contains spaces, so that the next
    // read starts at an index.
    for (std::string index, name, rest; sinks >> index >> name && std::getline(sinks, rest);) sinkByIndex[index] = name;
    std::istringstream streams(pactl({"list", "short", "sink-inputs"}));
    std::string index, sink;
    if (!(streams >> index >> sink)) return "";
    // With the sink row "0 vtest …" and the stream row "7 0 …", `sink` is "0" and the result
    // "vtest". An index not in the map gives an empty string, as does having no stream.
    return sinkByIndex[sink];
}

}  // namespace vtest
