/*
 * Runs a real avahi-daemon on its own D-Bus system bus and in its own network namespace, so tests
 * can use it without touching the machine's. start writes the configuration into one folder, then
 * brings up the bus, a shell that sets up and holds the namespace, and avahi, waiting for one to
 * be ready before the next. Peers are extra processes with their output logged to the same folder.
 * The destructor ends the processes in reverse order and restores the bus address that start
 * replaced in the environment.
 */
#include "tests/support/dnssd/PrivateAvahiDaemon.h"

#include "tests/support/ChildProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace vtest {

namespace {

// Applies to one wait at a time; start has three of them, so it can take up to about 15 seconds.
// The text in waitFor's message repeats the number and has to change with it.
constexpr double kStartSeconds = 5;

// libdbus reads the system bus address once per process, so every daemon a process starts
// listens on the same socket path, in one folder of mode 0700 made for the process.
const std::string& processFolder() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const std::string* folder = [] {
        // mkdtemp replaces the X characters in place, so this must be a writable array. If it
        // fails, the empty path is kept and later calls don't try again.
        char pattern[] = "/tmp/vimmera-avahi-XXXXXX";
        const char* made = mkdtemp(pattern);
        auto* path = new std::string(made ? made : "");
        if (!path->empty()) {
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(processFolder(), ignored);
            });
        }
        return path;
    }();
    return *folder;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    return bool(out);
}

// A file that can't be opened reads as empty, which lets the readiness check poll a log before it
// exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string lastLines(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // Counted in bytes, not lines: of 1000 bytes the last 600 are kept, with the mark in front.
    if (text.size() > 600) text = "…" + text.substr(text.size() - 600);
    return text.empty() ? "no output" : text;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Checked before anything is started, so a missing tool is reported by name. It includes those
// that only setup.sh calls.
const char* const kPrograms[] = {"dbus-daemon", "unshare", "nsenter", "avahi-daemon", "ip", "hostname", "mount",
                                 "sleep"};

}  // namespace

PrivateAvahiDaemon::PrivateAvahiDaemon() {
    // Taken before start can overwrite the variable. An unset variable is remembered apart from an
    // empty one, so the destructor can restore either.
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    _hadPreviousBus = previous != nullptr;
    if (previous) _previousBus = previous;
}

PrivateAvahiDaemon::~PrivateAvahiDaemon() {
    // Ended before what they depend on: avahi uses both the namespace and the bus, so the bus goes
    // last.
    for (pid_t& peer : _peers) end(peer);
    end(_avahi);
    end(_holder);
    end(_bus);
    if (_hadPreviousBus)
        setenv("DBUS_SYSTEM_BUS_ADDRESS", _previousBus.c_str(), 1);
    else
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (!_folder.empty()) {
        std::error_code ignored;
        // Empties the folder but leaves it in place, because a later daemon in this process must
        // use the same socket path.
        for (const auto& entry : std::filesystem::directory_iterator(_folder, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
}

std::string PrivateAvahiDaemon::busAddress() const { return "unix:path=" + _folder + "/bus"; }

// Enters the holder's user, network, mount and host name namespaces, so the holder must be
// running. There is no PID namespace among them, so nsenter becomes the program without forking
// and the spawned pid is the program's own.
std::vector<std::string> PrivateAvahiDaemon::commandInside(const std::vector<std::string>& argv) const {
    std::vector<std::string> command = {findProgram("nsenter"), "-t", std::to_string(_holder), "-U", "-n", "-m", "-u",
                                        "--preserve-credentials"};
    // In the folder it was started from, not the namespace holder's.
    std::error_code ignored;
    std::string here = std::filesystem::current_path(ignored).string();
    if (!here.empty()) command.push_back("--wd=" + here);
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

pid_t PrivateAvahiDaemon::spawn(const std::vector<std::string>& argv, const std::string& output, bool inNamespace) {
    std::vector<std::string> command = inNamespace ? commandInside(argv) : argv;
    std::vector<char*> args;
    // These pointers lead into the strings of command, which must not change until the spawn is
    // done; the same goes for environment below.
    for (auto& a : command) args.push_back(a.data());
    args.push_back(nullptr);

    std::vector<std::string> environment;
    // The inherited address is left out so that the child finds a single entry. The 24 characters
    // compared include the equals sign, so a longer variable name with the same beginning is kept.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DBUS_SYSTEM_BUS_ADDRESS=", 24) != 0) environment.emplace_back(*e);
    environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + busAddress());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    // Comes after the log is opened on descriptor 1, so errors go to the same file as normal
    // output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
}

// Polls until ready says yes, the child exits or time runs out. The last two put the end of the
// child's log in reason. ready is a plain function pointer, so it works from the daemon object
// passed to it and can't capture anything.
bool PrivateAvahiDaemon::waitFor(const std::string& what, pid_t pid, const std::string& log, std::string* reason,
                                 bool (*ready)(const PrivateAvahiDaemon&)) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kStartSeconds);
    while (!ready(*this)) {
        int status = 0;
        // Nonzero means the child has exited before becoming ready, and this call has also reaped
        // it.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            *reason = what + " refused: " + lastLines(readFile(log));
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *reason = what + " not ready after 5 s: " + lastLines(readFile(log));
            return false;
        }
        pause();
    }
    return true;
}

// The pid goes by reference because startAvahi takes a positive _avahi as still running; starting
// again after stopAvahi depends on the pid being cleared.
void PrivateAvahiDaemon::end(pid_t& pid) { endChild(pid); }

bool PrivateAvahiDaemon::start(std::string* reason) {
    for (const char* program : kPrograms) {
        if (findProgram(program).empty()) {
            *reason = std::string("missing program: ") + program;
            return false;
        }
    }
    _folder = processFolder();
    if (_folder.empty()) {
        *reason = std::string("temporary folder: ") + std::strerror(errno);
        return false;
    }
    if (chmod(_folder.c_str(), 0700) != 0) {
        *reason = std::string("temporary folder mode: ") + std::strerror(errno);
        return false;
    }
    // Readiness of the bus is judged by this path existing, so a socket left by an earlier daemon
    // would end the wait too soon.
    unlink((_folder + "/bus").c_str());
    const std::string& f = _folder;
    // The passwd and group files give avahi id 0 because the user namespace maps just that one id.
    // In setup.sh, set -e stops at the first failing step, and ready is touched last, after link
    // is written, so its presence means the network is complete. The final exec keeps the same pid
    // and holds the namespace open.
    bool written =
        writeFile(f + "/bus.conf",
                  "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                  "<busconfig>\n  <type>system</type>\n  <listen>unix:path=" + f + "/bus</listen>\n"
                  // The daemon inside the user namespace cannot prove its uid; the folder's mode
                  // keeps everyone but its owner away from the socket.
                  "  <auth>ANONYMOUS</auth>\n  <auth>EXTERNAL</auth>\n  <allow_anonymous/>\n"
                  "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
                  "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n"
                  "</busconfig>\n") &&
        writeFile(f + "/avahi.conf",
                  std::string("[server]\nhost-name=") + kHostName +
                      "\ndomain-name=local\nuse-ipv4=yes\nuse-ipv6=yes\nallow-interfaces=eth0\nenable-dbus=yes\n"
                      "ratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
                      "[wide-area]\nenable-wide-area=no\n"
                      "[publish]\npublish-hinfo=no\npublish-workstation=no\n"
                      "[reflector]\nenable-reflector=no\n") &&
        writeFile(f + "/passwd", "root:x:0:0:root:/root:/bin/sh\navahi:x:0:0:avahi:/run:/bin/false\n") &&
        writeFile(f + "/group", "root:x:0:\navahi:x:0:\n") &&
        writeFile(f + "/setup.sh",
                  "set -e\nPATH=/usr/sbin:/usr/bin:/sbin:/bin:$PATH\n"
                  "mount -t tmpfs -o mode=0755 tmpfs /run\n"
                  "mount --bind '" + f + "/passwd' /etc/passwd\n"
                  "mount --bind '" + f + "/group' /etc/group\n"
                  "hostname " + kHostName + "\n"
                  "ip link set lo up\n"
                  // The peer is made first: eth0, the one with the address, comes first in the
                  // kernel's order, as a box's wired interface does.
                  "ip link add eth1 type veth peer name eth0\n"
                  "ip addr add " + kAddress + "/24 dev eth0\n"
                  "ip link set eth0 multicast on up\n"
                  "ip link set eth1 multicast on up\n"
                  "ip -o link show eth0 > '" + f + "/link'\n"
                  "touch '" + f + "/ready'\n"
                  "exec sleep infinity\n");
    if (!written) {
        *reason = "configuration files: " + std::string(std::strerror(errno));
        return false;
    }

    _bus = spawn({findProgram("dbus-daemon"), "--config-file=" + f + "/bus.conf", "--nofork", "--nopidfile"},
                 f + "/bus.log", false);
    if (_bus < 0) {
        *reason = "dbus-daemon: " + std::string(std::strerror(errno));
        return false;
    }
    if (!waitFor("dbus-daemon", _bus, f + "/bus.log", reason,
                 [](const PrivateAvahiDaemon& d) { return exists(d._folder + "/bus"); }))
        return false;
    // Set in this process as well, so its own libdbus connects to the private bus; spawn passes
    // the address to children by itself.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", busAddress().c_str(), 1);

    // Mapping the caller to root in a new user namespace is what allows the script's mounts and
    // network setup without real root rights.
    _holder = spawn({findProgram("unshare"), "--user", "--map-root-user", "--net", "--mount", "--uts", "/bin/sh",
                     f + "/setup.sh"},
                    f + "/ns.log", false);
    if (_holder < 0) {
        *reason = "unshare: " + std::string(std::strerror(errno));
        return false;
    }
    if (!waitFor("network namespace", _holder, f + "/ns.log", reason,
                 [](const PrivateAvahiDaemon& d) { return exists(d._folder + "/ready"); }))
        return false;
    // The line starts with the index, and strtoul stops at the colon: "2: eth0@eth1: ..." gives 2.
    // This is the index inside the namespace.
    _interfaceIndex = unsigned(std::strtoul(readFile(f + "/link").c_str(), nullptr, 10));
    return startAvahi(reason);
}

bool PrivateAvahiDaemon::startAvahi(std::string* reason) {
    // Lets a test call this freely; with avahi running it does nothing.
    if (_avahi > 0) return true;
    const std::string log = _folder + "/avahi.log";
    // The wait below looks for a line in this log, so one left by an earlier run must be gone
    // first.
    unlink(log.c_str());
    // Dropping root would need a second id, which the namespace doesn't map, so avahi is told to
    // stay as it is.
    _avahi = spawn({findProgram("avahi-daemon"), "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                    _folder + "/avahi.conf"},
                   log, true);
    if (_avahi < 0) {
        *reason = "avahi-daemon: " + std::string(std::strerror(errno));
        return false;
    }
    return waitFor("avahi-daemon", _avahi, log, reason, [](const PrivateAvahiDaemon& d) {
        return readFile(d._folder + "/avahi.log").find("Server startup complete") != std::string::npos;
    });
}

void PrivateAvahiDaemon::stopAvahi() { end(_avahi); }

// Runs the program outside the namespace; to run it inside, pass the result of commandInside. argv
// must have at least one element, as at throws otherwise.
pid_t PrivateAvahiDaemon::startPeer(const std::vector<std::string>& argv) {
    std::string program = findProgram(argv.at(0));
    if (program.empty()) return -1;
    std::vector<std::string> command = argv;
    command[0] = program;
    // The pid isn't known until after the spawn, so the log starts under a number and is renamed
    // below. The child's open descriptor follows the file, so no output is lost.
    std::string output = _folder + "/peer-" + std::to_string(_peers.size()) + ".log";
    pid_t pid = spawn(command, output, false);
    if (pid > 0) {
        _peers.push_back(pid);
        std::rename(output.c_str(), (_folder + "/peer-" + std::to_string(pid) + ".log").c_str());
    }
    return pid;
}

// Can be read while the peer is still running and then gives what it has written so far.
std::string PrivateAvahiDaemon::peerOutput(pid_t pid) const {
    return readFile(_folder + "/peer-" + std::to_string(pid) + ".log");
}

void PrivateAvahiDaemon::endPeer(pid_t pid) {
    for (pid_t& peer : _peers)
        if (peer == pid) end(peer);
}

// Waits for the peer and returns its output. An empty result can also mean that it didn't start or
// ran out of time; in both cases status is left untouched, so a value set beforehand tells them
// from a quiet success.
std::string PrivateAvahiDaemon::runPeer(const std::vector<std::string>& argv, double seconds, int* status) {
    pid_t pid = startPeer(argv);
    if (pid < 0) return {};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int result = 0;
    // Zero means still running; any other result ends the loop.
    while (waitpid(pid, &result, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            endPeer(pid);
            return {};
        }
        pause();
    }
    // The child has been reaped, so its pid may be given to another process. Taking it off the
    // list keeps the destructor from ending that one.
    std::erase(_peers, pid);
    // This is the raw wait status, to be read with WIFEXITED and WEXITSTATUS: exit code 3 shows as
    // 768 on Linux.
    if (status) *status = result;
    return peerOutput(pid);
}

}  // namespace vtest
