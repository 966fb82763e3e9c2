#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

namespace pf {

// One connection to the system bus ($DBUS_SYSTEM_BUS_ADDRESS when set, as tests set it to a
// private bus, else the machine's), run by a thread of its own. Replies, signals and method
// calls to registered objects are handed to the main run loop; none arrives after the client is
// destroyed, which is done on the main thread.
class DBusClient {
public:
    // A reply (null on failure) and the error text (empty on success).
    using Reply = std::function<void(GVariant* reply, const std::string& error)>;
    using Signal = std::function<void(const std::string& path, const std::string& member, GVariant* parameters)>;
    // The handler answers the invocation (g_dbus_method_invocation_return_*), now or later.
    using MethodCall = std::function<void(const std::string& method, GVariant* parameters,
                                          GDBusMethodInvocation* invocation)>;

    // Null with the reason when the bus cannot be reached.
    static std::unique_ptr<DBusClient> connectToSystemBus(std::string* reason);
    ~DBusClient();
    DBusClient(const DBusClient&) = delete;
    DBusClient& operator=(const DBusClient&) = delete;

    // Starts a call; `arguments` (a tuple, may be null) is consumed when floating. The reply is
    // given on the main run loop exactly once, an error when the peer is silent for `timeout`.
    void call(const std::string& destination, const std::string& path, const std::string& interface,
              const std::string& method, GVariant* arguments, double timeoutSeconds, Reply done);
    // A blocking call from any thread; the caller unrefs the result. Null with `error` set.
    GVariant* callAndWait(const std::string& destination, const std::string& path, const std::string& interface,
                          const std::string& method, GVariant* arguments, std::string* error, double timeoutSeconds = 5);
    // As callAndWait, for a method that answers a file descriptor first (logind's Inhibit): the
    // descriptor, or -1 with `error` set.
    int callForFileDescriptor(const std::string& destination, const std::string& path, const std::string& interface,
                              const std::string& method, GVariant* arguments, std::string* error);
    // One property, or null; the caller unrefs it.
    GVariant* property(const std::string& destination, const std::string& path, const std::string& interface,
                       const std::string& name, std::string* error = nullptr);

    // Signals of `interface` (and of `member` and `objectPath`, when not empty) from `sender`.
    // Lasts as long as the client.
    void subscribe(const std::string& sender, const std::string& interface, const std::string& member,
                   const std::string& objectPath, Signal handler);
    // Publishes an object with the interfaces of the introspection XML; false with the reason.
    [[nodiscard]] bool registerObject(const std::string& path, const std::string& introspectionXML, MethodCall handler,
                                      std::string* reason);
    // This connection's own name on the bus.
    std::string uniqueName() const;
    // The unique name of the peer that owns `name` now, or empty.
    std::string ownerOf(const std::string& name);

private:
    struct Bus;
    explicit DBusClient(std::unique_ptr<Bus> bus);
    std::unique_ptr<Bus> _bus;
};

// Small readers of the values the backends get back; a missing or mistyped value gives the
// fallback.
namespace DBusValues {
std::string string(GVariant* dictionaryOrValue, const char* key = nullptr, std::string fallback = {});
int64_t integer(GVariant* dictionaryOrValue, const char* key = nullptr, int64_t fallback = 0);
bool boolean(GVariant* dictionaryOrValue, const char* key = nullptr, bool fallback = false);
}  // namespace DBusValues

}  // namespace pf
