/*
 * Starts a private bus, points DBUS_SYSTEM_BUS_ADDRESS at it and runs a python-dbusmock template
 * there, then lets a test call the mock and read its log. start() must succeed first: it sets the
 * folder and bus name that calls() and gdbusCall() rely on. The destructor stops the mock and puts
 * the variable back as it was.
 */
#include "tests/support/net/SystemBusMock.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vtest {

SystemBusMock::~SystemBusMock() {
    stop();
    if (!_replaced) return;
    // An unset variable and an empty one are different states, so _hadPrevious decides between
    // restoring and unsetting.
    if (_hadPrevious) setenv("DBUS_SYSTEM_BUS_ADDRESS", _previous.c_str(), 1);
    else unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

bool SystemBusMock::start(const std::string& folder, const std::string& templateName, const std::string& busName,
                          std::string* reason, const std::string& parameters) {
    if (access("/usr/lib/python3/dist-packages/dbusmock/__init__.py", R_OK) != 0) {
        *reason = "python3-dbusmock is not installed";
        return false;
    }
    if (!_bus.start(folder + "/bus", reason)) return false;
    _folder = folder;
    _busName = busName;
    if (const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        _hadPrevious = true;
        _previous = previous;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", _bus.address().c_str(), 1);
    // Set only once the variable has changed: a start() that fails earlier leaves the environment
    // alone, and one that fails later is still undone by the destructor.
    _replaced = true;
    _environment = {"DBUS_SYSTEM_BUS_ADDRESS=" + _bus.address()};
    // The Debian package's module, for the system's interpreter, whatever python3 is first on PATH.
    if (!spawn({"env", "/usr/bin/python3", "-m", "dbusmock", "--system", "-t", templateName, "-l", folder + "/calls.log",
                "-p", parameters},
               reason))
        return false;
    return waitUntil("dbusmock " + templateName, [](const PrivateDaemon& daemon) {
        const auto& mock = static_cast<const SystemBusMock&>(daemon);
        // A spawned process is not yet a ready service. The bus daemon is asked whether the mock's
        // name has an owner, so the question does not go to the mock itself.
        std::string answer = mock.run({"dbus-send", "--bus=" + mock.busAddress(), "--print-reply",
                                       "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus.NameHasOwner", "string:" + mock._busName});
        return answer.find("boolean true") != std::string::npos;
    }, reason);
}

std::string SystemBusMock::calls() const {
    // A log that cannot be opened gives an empty string, the same as a mock that was never called.
    std::ifstream log(_folder + "/calls.log");
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

std::string SystemBusMock::gdbusCall(const std::string& path, const std::string& method,
                                     const std::vector<std::string>& arguments, int* status,
                                     const std::string& destination) const {
    std::vector<std::string> argv = {"gdbus", "call", "--address", busAddress(), "--dest",
                                     destination.empty() ? _busName : destination,
                                     "--object-path", path, "--method", method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return run(argv, status);
}

}  // namespace vtest
