/*
 * Bridges GDBus to plain callbacks across two threads. Connecting opens a connection and starts a
 * thread that runs a GLib loop; asynchronous calls, subscriptions and object registrations are
 * posted to that thread, and what comes back hops to the main run loop behind a shared flag.
 * Blocking calls skip the loop and wait on the connection directly. Teardown depends on order: the
 * flag is cleared, registrations are undone while the loop still runs, the connection is closed,
 * and the thread is joined before its state is released. The readers at the end turn variants of
 * uncertain type into plain values.
 */
#include "platform/network/DBusClient.h"

#include "platform/foundation/RunLoop.h"

#include <gio/gunixfdlist.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pf {

// The bus thread owns `context`: every async call, subscription and registration is made on
// it, so their callbacks run there and are then handed to the main loop. `alive` is checked on
// the main thread before each hand-over runs, so nothing reaches a destroyed client.
struct DBusClient::Bus {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    std::thread thread;
    // Shared with the tasks queued for the main thread, so the flag can still be read after the
    // Bus has been freed.
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    // Ids the destructor has to undo. Both lists are appended to and walked in work that runs on
    // the bus thread, so they need no lock.
    std::vector<guint> subscriptions;
    std::vector<guint> registrations;
    // Held by pointer because callbacks keep the raw address of a handler: when a vector grows,
    // the pointers move but the handlers stay put. Entries last until the Bus is freed.
    std::vector<std::unique_ptr<Signal>> signalHandlers;
    std::vector<std::unique_ptr<MethodCall>> methodHandlers;

    // Runs `work` on the bus thread and waits for it.
    void runOnBusThread(std::function<void()> work) {
        // The task refers to these locals on the caller's stack, which works because the method
        // does not return before `done` is set.
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        auto* task = new std::function<void()>([&] {
            work();
            // The notification is sent with the lock held, so the waiter cannot return and destroy
            // `finished` while notify_all is still using it.
            std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
        // From another thread the task is queued, even if the loop has not started yet. On the bus
        // thread itself it runs at once, and the wait below, which takes the lock only afterwards,
        // finds `done` already set.
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean {
                auto* run = static_cast<std::function<void()>*>(data);
                (*run)();
                // The caller may have returned by now, so only the heap-held function object may
                // be touched from here on.
                delete run;
                return G_SOURCE_REMOVE;
            },
            task);
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
    }

    void toMain(std::function<void()> work) {
        // The task holds its own copy of the flag and does not touch the Bus before testing it.
        // The destructor runs on the main thread too, so the flag cannot be cleared from elsewhere
        // while `work` runs.
        RunLoop::performOnMainThread([alive = alive, work = std::move(work)] {
            if (alive->load()) work();
        });
    }
};

namespace {

// The user data of one asynchronous call, created in call() and deleted by its completion
// callback.
struct PendingCall {
    DBusClient::Reply done;
    std::function<void(std::function<void()>)> toMain;
};

// Takes over the error and frees it, so the caller must not use or clear it afterwards. A null
// error still gives a text, which leaves the empty string free to mean success.
std::string takeMessage(GError* error) {
    std::string text = error ? error->message : "unknown failure";
    if (error) g_error_free(error);
    return text;
}

}  // namespace

DBusClient::DBusClient(std::unique_ptr<Bus> bus) : _bus(std::move(bus)) {}

// Opens a connection of its own instead of the one g_bus_get shares across the process, so the
// destructor can close it without cutting off other users. The lookup and the connection both
// block the caller.
std::unique_ptr<DBusClient> DBusClient::connectToSystemBus(std::string* reason) {
    std::string address;
    // A variable that is set but empty counts as unset.
    if (const char* given = std::getenv("DBUS_SYSTEM_BUS_ADDRESS"); given && *given) {
        address = given;
    } else {
        GError* error = nullptr;
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error);
        if (!found) {
            if (reason) *reason = takeMessage(error);
            return nullptr;
        }
        address = found;
        g_free(found);
    }
    GError* error = nullptr;
    // MESSAGE_BUS_CONNECTION makes GDBus greet the bus and obtain the unique name that
    // uniqueName() reports; without it the address would be treated as a direct peer.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!connection) {
        if (reason) *reason = takeMessage(error);
        return nullptr;
    }
    // Losing the bus must not end the process.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    auto bus = std::make_unique<Bus>();
    bus->connection = connection;
    bus->context = g_main_context_new();
    bus->loop = g_main_loop_new(bus->context, FALSE);
    // Stays valid for the thread: moving the unique_ptr does not move the Bus, and the destructor
    // joins the thread before the Bus is freed.
    Bus* raw = bus.get();
    raw->thread = std::thread([raw] {
        // GDBus delivers results and signals to the context that is the thread's default where the
        // operation was started. Without this push they would go to the global default context.
        g_main_context_push_thread_default(raw->context);
        g_main_loop_run(raw->loop);
        g_main_context_pop_thread_default(raw->context);
    });
    return std::unique_ptr<DBusClient>(new DBusClient(std::move(bus)));
}

DBusClient::~DBusClient() {
    // Cleared first, so hand-overs already queued for the main loop skip the client's handlers.
    _bus->alive->store(false);
    // Must come before the loop is quit: with the loop stopped nothing would run this task, and
    // the wait for it would not end.
    _bus->runOnBusThread([bus = _bus.get()] {
        for (guint id : bus->subscriptions) g_dbus_connection_signal_unsubscribe(bus->connection, id);
        for (guint id : bus->registrations) g_dbus_connection_unregister_object(bus->connection, id);
    });
    // Writes out messages still queued, such as late answers to method calls, before the
    // connection closes.
    g_dbus_connection_flush_sync(_bus->connection, nullptr, nullptr);
    g_dbus_connection_close_sync(_bus->connection, nullptr, nullptr);
    g_main_loop_quit(_bus->loop);
    _bus->thread.join();
    // Replies still on their way are cancelled with the connection; their callbacks ran above
    // or run now, and each frees its own state.
    while (g_main_context_iteration(_bus->context, FALSE)) {
    }
    // Released only after the drain, because the callbacks dispatched there still use the
    // connection and reach toMain through the Bus.
    g_object_unref(_bus->connection);
    g_main_loop_unref(_bus->loop);
    g_main_context_unref(_bus->context);
}

void DBusClient::call(const std::string& destination, const std::string& path, const std::string& interface,
                      const std::string& method, GVariant* arguments, double timeoutSeconds, Reply done) {
    // Turns a floating tuple into an owned reference, or adds one to a tuple the caller already
    // owns. Either way this method holds exactly one reference, which `start` drops once the
    // message is under way.
    if (arguments) g_variant_ref_sink(arguments);
    Bus* bus = _bus.get();
    auto* pending = new PendingCall{std::move(done), [bus](std::function<void()> work) { bus->toMain(std::move(work)); }};
    // Started from the bus thread so that its reply is dispatched there.
    auto start = [=, this] {
        // The timeout goes over in whole milliseconds, so 2.5 seconds becomes 2500. NO_AUTO_START
        // makes a call to a service that is not running fail instead of launching it.
        g_dbus_connection_call(
            _bus->connection, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments,
            nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, static_cast<int>(timeoutSeconds * 1000), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* call = static_cast<PendingCall*>(data);
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                std::string message = reply ? "" : takeMessage(error);
                // `done` is moved out because `call` is deleted right after the hand-over is
                // queued. The reply's reference travels with the task and is dropped when the
                // handler returns, so a handler that keeps the reply must take its own.
                call->toMain([done = std::move(call->done), reply, message] {
                    done(reply, message);
                    if (reply) g_variant_unref(reply);
                });
                delete call;
            },
            pending);
        if (arguments) g_variant_unref(arguments);
    };
    // Waits only until the call has been started, not for its answer.
    _bus->runOnBusThread(start);
}

GVariant* DBusClient::callAndWait(const std::string& destination, const std::string& path,
                                  const std::string& interface, const std::string& method, GVariant* arguments,
                                  std::string* error, double timeoutSeconds) {
    GError* failure = nullptr;
    // GDBus reads incoming messages on a worker thread of its own, so this wait does not depend on
    // the bus thread's loop. A floating `arguments` is consumed here.
    GVariant* reply = g_dbus_connection_call_sync(_bus->connection, destination.c_str(), path.c_str(),
                                                  interface.c_str(), method.c_str(), arguments, nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  static_cast<int>(timeoutSeconds * 1000), nullptr, &failure);
    // The failure is freed on both paths, whether or not the caller wants its text.
    if (!reply && error) *error = takeMessage(failure);
    else if (!reply) g_clear_error(&failure);
    return reply;
}

int DBusClient::callForFileDescriptor(const std::string& destination, const std::string& path,
                                      const std::string& interface, const std::string& method, GVariant* arguments,
                                      std::string* error) {
    GError* failure = nullptr;
    GUnixFDList* descriptors = nullptr;
    // The `h` in the answer is no descriptor but an index into the list that travels beside the
    // message. Asking for the type (h) turns an answer of another shape into an error, so the
    // unpacking below fits. The wait is at most 5000 ms.
    GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
        _bus->connection, destination.c_str(), path.c_str(), interface.c_str(), method.c_str(), arguments,
        G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, nullptr, &descriptors, nullptr, &failure);
    if (!reply) {
        if (error) *error = takeMessage(failure);
        else g_clear_error(&failure);
        return -1;
    }
    gint32 index = -1;
    g_variant_get(reply, "(h)", &index);
    g_variant_unref(reply);
    int fd = -1;
    // With one descriptor in the list only index 0 passes; an index of 1 or a missing list leaves
    // `fd` at -1.
    if (descriptors && index >= 0 && index < g_unix_fd_list_get_length(descriptors)) {
        // Gives a duplicate, which outlives the list released below and which the caller has to
        // close.
        fd = g_unix_fd_list_get(descriptors, index, &failure);
        if (fd < 0 && error) *error = takeMessage(failure);
        else g_clear_error(&failure);
    } else if (error) {
        *error = "no file descriptor in the answer";
    }
    if (descriptors) g_object_unref(descriptors);
    return fd;
}

GVariant* DBusClient::property(const std::string& destination, const std::string& path, const std::string& interface,
                               const std::string& name, std::string* error) {
    GVariant* reply = callAndWait(destination, path, "org.freedesktop.DBus.Properties", "Get",
                                  g_variant_new("(ss)", interface.c_str(), name.c_str()), error);
    if (!reply) return nullptr;
    GVariant* value = nullptr;
    // Unpacking takes the value out of its variant with a reference of its own, so it survives the
    // release of the reply.
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    return value;
}

void DBusClient::subscribe(const std::string& sender, const std::string& interface, const std::string& member,
                           const std::string& objectPath, Signal handler) {
    Bus* bus = _bus.get();
    // Stored before subscribing, since a signal may arrive as soon as the subscription exists.
    bus->signalHandlers.push_back(std::make_unique<Signal>(std::move(handler)));
    struct Context {
        Bus* bus;
        Signal* handler;
    };
    // Belongs to the subscription, whose destroy function frees it.
    auto* context = new Context{bus, bus->signalHandlers.back().get()};
    bus->runOnBusThread([&] {
        // An empty sender, member or path is passed as null, which GDBus takes as matching
        // anything.
        guint id = g_dbus_connection_signal_subscribe(
            bus->connection, sender.empty() ? nullptr : sender.c_str(), interface.c_str(),
            member.empty() ? nullptr : member.c_str(), objectPath.empty() ? nullptr : objectPath.c_str(), nullptr,
            G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* signal,
               GVariant* parameters, gpointer data) {
                // The path, member and parameters are only lent for the length of this callback,
                // so the strings are copied and the variant is referenced until the main thread
                // has handled it.
                auto* context = static_cast<Context*>(data);
                g_variant_ref(parameters);
                Signal* handler = context->handler;
                context->bus->toMain([handler, path = std::string(path), signal = std::string(signal), parameters] {
                    (*handler)(path, signal, parameters);
                    g_variant_unref(parameters);
                });
            },
            context, [](gpointer data) { delete static_cast<Context*>(data); });
        bus->subscriptions.push_back(id);
    });
}

bool DBusClient::registerObject(const std::string& path, const std::string& introspectionXML, MethodCall handler,
                                std::string* reason) {
    GError* error = nullptr;
    // Parsed before anything is stored, so malformed XML leaves the client unchanged.
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspectionXML.c_str(), &error);
    if (!node) {
        if (reason) *reason = takeMessage(error);
        return false;
    }
    Bus* bus = _bus.get();
    bus->methodHandlers.push_back(std::make_unique<MethodCall>(std::move(handler)));
    struct Context {
        Bus* bus;
        MethodCall* handler;
    };
    // One table serves all registrations; the Context passed as user data tells which client and
    // handler a call is for.
    static const GDBusInterfaceVTable vtable = {
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
           GDBusMethodInvocation* invocation, gpointer data) {
            auto* context = static_cast<Context*>(data);
            // The invocation's one reference travels with the call; answering it releases it.
            g_variant_ref(parameters);
            MethodCall* handler = context->handler;
            auto alive = context->bus->alive;
            // Does not go through toMain, which would drop the task once the client is gone: the
            // invocation has to be answered even then, because the answer is what releases it.
            RunLoop::performOnMainThread([alive, handler, method = std::string(method), parameters, invocation] {
                if (alive->load()) (*handler)(method, parameters, invocation);
                else g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed", "gone");
                g_variant_unref(parameters);
            });
        },
        nullptr, nullptr, {}};
    bool registered = true;
    bus->runOnBusThread([&] {
        // An interface that fails does not stop the others: they stay registered although the
        // result is false, and `reason` holds the last failure. Each registration gets a separate
        // Context because each frees its own.
        for (GDBusInterfaceInfo** interface = node->interfaces; interface && *interface; ++interface) {
            GError* failure = nullptr;
            guint id = g_dbus_connection_register_object(
                bus->connection, path.c_str(), *interface, &vtable, new Context{bus, bus->methodHandlers.back().get()},
                [](gpointer data) { delete static_cast<Context*>(data); }, &failure);
            if (!id) {
                registered = false;
                if (reason) *reason = takeMessage(failure);
                else g_clear_error(&failure);
                continue;
            }
            bus->registrations.push_back(id);
        }
    });
    g_dbus_node_info_unref(node);
    return registered;
}

std::string DBusClient::uniqueName() const {
    const gchar* name = g_dbus_connection_get_unique_name(_bus->connection);
    return name ? name : "";
}

// Blocks for up to 2 seconds. A name without an owner comes back from the bus as an error, so it
// gives the same empty string as a failed call.
std::string DBusClient::ownerOf(const std::string& name) {
    std::string error;
    GVariant* reply = callAndWait("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "GetNameOwner", g_variant_new("(s)", name.c_str()), &error, 2);
    if (!reply) return {};
    const gchar* owner = nullptr;
    // `&s` borrows the text from inside the reply, so it has to be copied before the reply is
    // released.
    g_variant_get(reply, "(&s)", &owner);
    std::string result = owner ? owner : "";
    g_variant_unref(reply);
    return result;
}

namespace DBusValues {
namespace {
// The value under `key` of an a{sv}, or the value itself (unboxed from a variant); a new
// reference or null.
GVariant* pick(GVariant* value, const char* key) {
    if (!value) return nullptr;
    GVariant* picked = nullptr;
    if (key) {
        // Looking up a key in another type would be an error in GLib. A dictionary still boxed in
        // a variant is not an a{sv} either and gives null.
        if (!g_variant_is_of_type(value, G_VARIANT_TYPE_VARDICT)) return nullptr;
        picked = g_variant_lookup_value(value, key, nullptr);
    } else {
        picked = g_variant_ref(value);
    }
    // The lookup removes one layer of boxing; this loop removes further ones, so a 5 boxed twice
    // more still comes out as 5. Each step releases the outer layer after taking a reference to
    // the inner one.
    while (picked && g_variant_is_of_type(picked, G_VARIANT_TYPE_VARIANT)) {
        GVariant* inner = g_variant_get_variant(picked);
        g_variant_unref(picked);
        picked = inner;
    }
    return picked;
}
}  // namespace

// Accepts strings, object paths and byte arrays. Bytes are copied by length, so they need no
// terminating zero and may contain zeros.
std::string string(GVariant* value, const char* key, std::string fallback) {
    GVariant* picked = pick(value, key);
    if (!picked) return fallback;
    if (g_variant_is_of_type(picked, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(picked, G_VARIANT_TYPE_OBJECT_PATH))
        fallback = g_variant_get_string(picked, nullptr);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_BYTESTRING))
        fallback = std::string(static_cast<const char*>(g_variant_get_data(picked)), g_variant_get_size(picked));
    g_variant_unref(picked);
    return fallback;
}

// Each integer width is tested by itself because the g_variant_get_* functions demand the exact
// type. Unsigned 64-bit values are cast, so one above the int64_t maximum comes out negative.
int64_t integer(GVariant* value, const char* key, int64_t fallback) {
    GVariant* picked = pick(value, key);
    if (!picked) return fallback;
    if (g_variant_is_of_type(picked, G_VARIANT_TYPE_BYTE)) fallback = g_variant_get_byte(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_INT16)) fallback = g_variant_get_int16(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_UINT16)) fallback = g_variant_get_uint16(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_INT32)) fallback = g_variant_get_int32(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_UINT32)) fallback = g_variant_get_uint32(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_INT64)) fallback = g_variant_get_int64(picked);
    else if (g_variant_is_of_type(picked, G_VARIANT_TYPE_UINT64)) fallback = static_cast<int64_t>(g_variant_get_uint64(picked));
    g_variant_unref(picked);
    return fallback;
}

// Only a real boolean counts; an integer 1 gives the fallback.
bool boolean(GVariant* value, const char* key, bool fallback) {
    GVariant* picked = pick(value, key);
    if (!picked) return fallback;
    if (g_variant_is_of_type(picked, G_VARIANT_TYPE_BOOLEAN)) fallback = g_variant_get_boolean(picked);
    g_variant_unref(picked);
    return fallback;
}
}  // namespace DBusValues

}  // namespace pf
