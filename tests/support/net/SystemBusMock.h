#pragma once

#include "tests/support/media/PrivateSessionDaemons.h"

#include <string>

namespace vtest {

// A private bus that stands for the system bus while the object lives (DBUS_SYSTEM_BUS_ADDRESS
// points at it), with one python-dbusmock template on it. What the mock was asked is in its
// call log.
//
//     vtest::SystemBusMock mock;
//     VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("bus"), "timedated", "org.freedesktop.timedate1");
class SystemBusMock : public PrivateDaemon {
public:
    ~SystemBusMock();
    // `parameters` is the template's JSON ("{}" for none). False with the reason.
    [[nodiscard]] bool start(const std::string& folder, const std::string& templateName, const std::string& busName,
                             std::string* reason, const std::string& parameters = "{}");
    std::string busAddress() const { return _bus.address(); }
    // The mock's call log: one line per method called, "TIME Method args".
    std::string calls() const;
    // Runs a method of the mock's own control interface (org.freedesktop.DBus.Mock) or any
    // other through gdbus; gives what it printed.
    std::string gdbusCall(const std::string& path, const std::string& method, const std::vector<std::string>& arguments,
                          int* status = nullptr, const std::string& destination = {}) const;

private:
    PrivateSessionBus _bus;
    std::string _busName;
    std::string _previous;
    bool _hadPrevious = false;
    bool _replaced = false;
};

}  // namespace vtest

#define VTEST_START_SYSTEM_BUS_MOCK(mock, folder, templateName, busName, ...)                        \
    do {                                                                                             \
        std::string vtestReason_;                                                                    \
        if (!(mock).start((folder), (templateName), (busName), &vtestReason_, ##__VA_ARGS__))        \
            GTEST_SKIP() << "D-Bus mock not available: " << vtestReason_;                            \
    } while (0)
