#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vtest {

// A daemon of the test's own, started in a folder of the test root and ended by its pid (SIGTERM,
// then SIGKILL after 2 s) when the object goes, also after a failed assertion.
class PrivateDaemon {
public:
    PrivateDaemon() = default;
    ~PrivateDaemon() { stop(); }
    PrivateDaemon(const PrivateDaemon&) = delete;
    PrivateDaemon& operator=(const PrivateDaemon&) = delete;

    void stop();
    pid_t pid() const { return _pid; }
    const std::string& folder() const { return _folder; }

    // Runs a client of the daemon to its end (at most 5 s) and gives what it printed to stdout.
    std::string run(const std::vector<std::string>& argv, int* status = nullptr) const;

protected:
    // Spawns argv with `environment` added; false with the reason when it cannot start.
    bool spawn(const std::vector<std::string>& argv, std::string* reason);
    // Waits up to 5 s for `ready`; false with the reason when the daemon ended or never got there.
    bool waitUntil(const std::string& what, bool (*ready)(const PrivateDaemon&), std::string* reason);
    std::string log() const;

    std::string _folder;
    std::vector<std::string> _environment;

private:
    pid_t _pid = -1;
};

// dbus-daemon --session on "unix:path=FOLDER/bus". With `everyUser` its policy admits every user
// and FOLDER is opened to them (0711), so that a caller of another uid can reach it.
class PrivateSessionBus : public PrivateDaemon {
public:
    [[nodiscard]] bool start(const std::string& folder, std::string* reason, bool everyUser = false);
    std::string address() const { return "unix:path=" + _folder + "/bus"; }
};

// PulseAudio with one null sink "vtest" (with `sinkArguments` added to its module line) on the
// socket FOLDER/pulse/native, with HOME and XDG_RUNTIME_DIR inside FOLDER.
class PrivatePulseAudio : public PrivateDaemon {
public:
    [[nodiscard]] bool start(const std::string& folder, std::string* reason, const std::string& sinkArguments = {});
    std::string server() const { return "unix:" + _folder + "/pulse/native"; }
    // pactl against this server only.
    std::string pactl(const std::vector<std::string>& arguments) const;
    // A null sink of that name with sink properties ("device.description=Kitchen key=value …");
    // answers the module's index, for unload-module.
    std::string addSink(const std::string& name, const std::string& properties) const;
    // The name of the sink the first playing stream plays to; "" without one.
    std::string firstStreamSink() const;
};

}  // namespace vtest

#define VTEST_START_SESSION_BUS(bus, folder, ...)                                                    \
    do {                                                                                             \
        std::string vtestReason_;                                                                    \
        if (!(bus).start((folder), &vtestReason_, ##__VA_ARGS__))                                    \
            GTEST_SKIP() << "D-Bus daemon not available: " << vtestReason_;                          \
    } while (0)

#define VTEST_START_PULSEAUDIO(daemon, folder, ...)                                                  \
    do {                                                                                             \
        std::string vtestReason_;                                                                    \
        if (!(daemon).start((folder), &vtestReason_, ##__VA_ARGS__))                                 \
            GTEST_SKIP() << "PulseAudio daemon not available: " << vtestReason_;                     \
    } while (0)
