/*
 * Keeps the now-playing dictionary of the process and mirrors it on the session bus as an MPRIS
 * player. An update is merged under the centre's lock, its artwork is written to a file, and then
 * a change signal goes out and a local notification is posted. In the other direction, a dedicated
 * bus thread answers property reads from the same dictionary and passes method calls to the
 * installed command handler. The bus side starts when the process is first allowed to be the
 * now-playing application and ends in the centre's destructor. Without a reachable bus, the
 * in-process part works alone.
 */
#include "platform/media/NowPlayingInfoCenter.h"

#include "platform/base/Date.h"
#include "platform/base/Digest.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXLog.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace pf {

namespace {

constexpr const char* kBusName = "org.mpris.MediaPlayer2.vimmera";
constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* kRootInterface = "org.mpris.MediaPlayer2";
constexpr const char* kPlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* kExtraInterface = "com.zelto.vimmera.NowPlaying";
constexpr const char* kErrorRefused = "com.zelto.vimmera.NowPlaying.Error.Refused";
constexpr const char* kErrorFailed = "com.zelto.vimmera.NowPlaying.Error.Failed";
constexpr const char* kErrorNotSupported = "org.freedesktop.DBus.Error.NotSupported";
// Bounds the user lookup made while a method call is being answered, as the bus thread serves no
// other request until it returns.
constexpr int kBusCallTimeoutMs = 2000;

// GDBus checks incoming calls against this description before they reach the handlers, so a new
// method must be declared here as well as in kMethodCommands. Seek, SetPosition and OpenUri are
// declared without a command and get the not-supported error.
constexpr const char* kIntrospection = R"XML(
<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="LoopStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Shuffle" type="b" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
  <interface name="com.zelto.vimmera.NowPlaying">
    <method name="BeginFastForward"/>
    <method name="EndFastForward"/>
    <method name="BeginRewind"/>
    <method name="EndRewind"/>
  </interface>
</node>)XML";

struct MethodCommand {
    const char* name;
    int command;
};
// The lookup goes by method name alone and ignores the interface, so a name must keep one meaning
// across the interfaces.
constexpr MethodCommand kMethodCommands[] = {
    {"Play", kNowPlayingCommandPlay},
    {"Pause", kNowPlayingCommandPause},
    {"PlayPause", kNowPlayingCommandTogglePlayPause},
    {"Stop", kNowPlayingCommandStop},
    {"Next", kNowPlayingCommandNextTrack},
    {"Previous", kNowPlayingCommandPreviousTrack},
    {"BeginFastForward", kNowPlayingCommandBeginFastForward},
    {"EndFastForward", kNowPlayingCommandEndFastForward},
    {"BeginRewind", kNowPlayingCommandBeginRewind},
    {"EndRewind", kNowPlayingCommandEndRewind},
};

std::mutex& defaultLock() {
    // Allocated and never freed, so that threads still running at process exit don't meet a
    // destroyed mutex.
    static auto* lock = new std::mutex;
    return *lock;
}

// Callers hold defaultLock() while they touch the returned reference.
Ref<NowPlayingInfoCenter>& defaultSlot() {
    static auto* center = new Ref<NowPlayingInfoCenter>;
    return *center;
}

std::string playbackStatus(const Value& info) {
    // An empty dictionary means nothing is loaded; once there is an entry, the rate decides, and
    // zero or a negative rate reads as paused.
    if (info.count() == 0) return "Stopped";
    return info[kNowPlayingInfoPlaybackRate].doubleValue() > 0 ? "Playing" : "Paused";
}

std::string loopStatus(const Value& info) {
    switch (info[kNowPlayingInfoRepeatMode].intValue()) {
    case 2: return "Track";
    case 3: return "Playlist";
    default: return "None";
    }
}

// `stampUptime`: the uptime the elapsed time was taken at, NaN without a stamp.
int64_t positionMicroseconds(const Value& info, double stampUptime) {
    // With 30 s elapsed, a stamp at uptime 995, a current uptime of 1005 and rate 1, the position
    // is 40 s, returned as 40000000. At rate 0 it stays at 30 s, however old the stamp is.
    double elapsed = info[kNowPlayingInfoElapsedTime].doubleValue();
    if (std::isfinite(stampUptime)) {
        double since = Clock::currentUptime() - stampUptime;
        elapsed += since * info[kNowPlayingInfoPlaybackRate].doubleValue();
    }
    // Clamped before the cast, because converting a NaN or an infinity to an integer is undefined.
    if (!std::isfinite(elapsed) || elapsed < 0) elapsed = 0;
    return int64_t(elapsed * 1e6);
}

}  // namespace

// The bus side: a thread with its own main context that owns the connection, the object and
// the name. Everything it reads of the dictionary it reads under the centre's lock.
struct NowPlayingInfoCenter::Bus {
    // Not owned. The centre owns this object and joins the thread in its destructor, so the
    // pointer stays good for as long as the thread runs.
    NowPlayingInfoCenter* center = nullptr;
    std::thread thread;
    // Context and loop are created before the thread starts and released after it is joined, so
    // the destructor can attach its quit source at any moment in between.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;  // guarded by the centre's lock
    guint ownerId = 0;
    std::vector<guint> registrations;

    // Guards the two flags below. It is separate from the centre's lock, so waiting for the set-up
    // does not hold up updates or property reads.
    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool setUpDone = false;
    bool nameOwned = false;

    // Artwork published as a file, and the track id, both guarded by the centre's lock.
    std::string artworkPath;
    // Digest of the picture at artworkPath, compared so that updates carrying the same picture
    // don't rewrite the file.
    std::string artworkDigest;
    uint64_t trackNumber = 0;
    std::string trackKey;

    static const GDBusInterfaceVTable kVTable;

    void run(const std::string& address);
    // Called when the name is acquired, refused or later lost, and when no connection could be
    // made, so nameOwned can turn false again after it was true.
    void finishSetUp(bool owned) {
        std::lock_guard lock(stateLock);
        setUpDone = true;
        nameOwned = owned;
        stateChanged.notify_all();
    }
    GVariant* metadata(const Value& info);
    GVariant* property(const std::string& name);
    void emitChanged();
    void call(GDBusConnection* connection, const char* sender, const char* method, GDBusMethodInvocation* invocation);
    bool peerIsOurUser(GDBusConnection* connection, const char* sender);
    void publishArtwork(const Value& info);
};

// The data pointer is the Bus given at registration. The null entry is the property setter, which
// matches the read-only access declared in the introspection.
const GDBusInterfaceVTable NowPlayingInfoCenter::Bus::kVTable = {
    [](GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method, GVariant*,
       GDBusMethodInvocation* invocation, gpointer data) {
        static_cast<Bus*>(data)->call(connection, sender, method, invocation);
    },
    [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* name, GError**,
       gpointer data) -> GVariant* { return static_cast<Bus*>(data)->property(name); },
    nullptr,
    {}};

void NowPlayingInfoCenter::Bus::run(const std::string& given) {
    // GDBus delivers callbacks to the context that is the thread's default at registration.
    // Without this push they would go to the global context, which this thread does not run.
    g_main_context_push_thread_default(context);
    GError* error = nullptr;
    std::string address = given;
    // An empty address stands for the user's session bus; a given one is used as it is.
    if (address.empty()) {
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (found) address = found;
        g_free(found);
    }
    GDBusConnection* made = nullptr;
    if (!address.empty()) {
        g_clear_error(&error);
        // Opens a private connection rather than the shared one of g_bus_get, so closing it at the
        // end does not disturb other users of the bus in this process.
        made = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
    }
    if (!made) {
        _KRXLog(3, kKRXSystemLog, "Now playing: no session bus, kept in process only (%@)",
                std::string(error ? error->message : "no address"));
        g_clear_error(&error);
        // Wakes a waiter even though publishing failed; otherwise it would sit out its whole
        // timeout.
        finishSetUp(false);
        g_main_context_pop_thread_default(context);
        return;
    }
    // With exit-on-close set, GLib would end the process when the bus goes away.
    g_dbus_connection_set_exit_on_close(made, FALSE);

    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    for (GDBusInterfaceInfo** interface = node->interfaces; *interface; ++interface) {
        guint id = g_dbus_connection_register_object(made, kObjectPath, *interface, &kVTable, this, nullptr, nullptr);
        // Zero means the registration failed; such an id must not be unregistered later.
        if (id) registrations.push_back(id);
    }
    g_dbus_node_info_unref(node);
    {
        // From here on emitChanged can send; until now it returned without a signal, and clients
        // get the current state by reading properties.
        std::lock_guard lock(center->_lock);
        connection = made;
    }
    // The name is requested after the objects are registered, so a client that sees the name
    // appear finds them in place. DO_NOT_QUEUE makes a name held by another process fail at once
    // through the second callback instead of waiting in line.
    ownerId = g_bus_own_name_on_connection(
        made, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const gchar*, gpointer data) { static_cast<Bus*>(data)->finishSetUp(true); },
        [](GDBusConnection*, const gchar*, gpointer data) {
            static_cast<Bus*>(data)->finishSetUp(false);
        },
        this, nullptr);

    g_main_loop_run(loop);

    g_bus_unown_name(ownerId);
    for (guint id : registrations) g_dbus_connection_unregister_object(made, id);
    {
        // Cleared before the close so that later updates send nothing. An emitChanged already
        // under way holds its own reference.
        std::lock_guard lock(center->_lock);
        connection = nullptr;
    }
    // Messages are queued and written by GDBus's worker, so they are flushed before the connection
    // closes.
    g_dbus_connection_flush_sync(made, nullptr, nullptr);
    g_dbus_connection_close_sync(made, nullptr, nullptr);
    g_object_unref(made);
    // Let the unown and unregister callbacks run before the context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
}

// The caller must hold the centre's lock, since this changes trackKey and trackNumber as well as
// reading the dictionary.
GVariant* NowPlayingInfoCenter::Bus::metadata(const Value& info) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    // The newlines keep the fields apart, so "AB" with "C" differs from "A" with "BC". They also
    // make the key non-empty with no fields set, so the first call moves the track number from 0
    // to 1.
    std::string key = info[kNowPlayingInfoTitle].stringValue() + '\n' + info[kNowPlayingInfoArtist].stringValue() +
                      '\n' + info[kNowPlayingInfoAlbum].stringValue();
    if (key != trackKey) {
        trackKey = key;
        // The number grows on each change of title, artist or album, so going from song 1 to song
        // 2 and back to the first gives track 3, not track 1.
        ++trackNumber;
    }
    std::string trackId = "/com/zelto/vimmera/track/" + std::to_string(trackNumber);
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(trackId.c_str()));
    if (info[kNowPlayingInfoTitle].isString())
        g_variant_builder_add(&builder, "{sv}", "xesam:title",
                              g_variant_new_string(info[kNowPlayingInfoTitle].stringValue().c_str()));
    if (info[kNowPlayingInfoArtist].isString()) {
        // MPRIS defines xesam:artist as a list of strings, so the single artist goes out as an
        // array of one.
        const char* artists[] = {info[kNowPlayingInfoArtist].stringValue().c_str(), nullptr};
        g_variant_builder_add(&builder, "{sv}", "xesam:artist", g_variant_new_strv(artists, 1));
    }
    if (info[kNowPlayingInfoAlbum].isString())
        g_variant_builder_add(&builder, "{sv}", "xesam:album",
                              g_variant_new_string(info[kNowPlayingInfoAlbum].stringValue().c_str()));
    if (info[kNowPlayingInfoDuration].isNumber()) {
        double seconds = info[kNowPlayingInfoDuration].doubleValue();
        // Infinite or NaN durations are left out, as they have no integer form; 215.5 s becomes
        // 215500000 microseconds.
        if (std::isfinite(seconds) && seconds >= 0)
            g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(int64_t(seconds * 1e6)));
    }
    if (info[kNowPlayingInfoTrackNumber].isNumber())
        g_variant_builder_add(&builder, "{sv}", "xesam:trackNumber",
                              g_variant_new_int32(int32_t(info[kNowPlayingInfoTrackNumber].intValue())));
    if (!artworkPath.empty()) {
        gchar* uri = g_filename_to_uri(artworkPath.c_str(), nullptr, nullptr);
        if (uri) g_variant_builder_add(&builder, "{sv}", "mpris:artUrl", g_variant_new_string(uri));
        g_free(uri);
    }
    return g_variant_builder_end(&builder);
}

// Runs on the bus thread. The lock is held for the whole read, so one answer never mixes two
// updates.
GVariant* NowPlayingInfoCenter::Bus::property(const std::string& name) {
    std::lock_guard lock(center->_lock);
    const Value& info = center->_info;
    if (name == "Identity") return g_variant_new_string("Vimmera");
    // CanSeek is false in keeping with call(), which has no command for Seek or SetPosition.
    if (name == "CanQuit" || name == "CanRaise" || name == "HasTrackList" || name == "CanSeek")
        return g_variant_new_boolean(FALSE);
    if (name == "SupportedUriSchemes" || name == "SupportedMimeTypes") return g_variant_new_strv(nullptr, 0);
    if (name == "PlaybackStatus") return g_variant_new_string(playbackStatus(info).c_str());
    if (name == "LoopStatus") return g_variant_new_string(loopStatus(info).c_str());
    if (name == "Shuffle") return g_variant_new_boolean(info[kNowPlayingInfoShuffleMode].intValue() == 3);
    if (name == "Metadata") return metadata(info);
    // Worked out at the moment of reading, so the position advances between updates without anyone
    // writing to the dictionary.
    if (name == "Position") return g_variant_new_int64(positionMicroseconds(info, center->_stampUptime));
    if (name == "Rate") return g_variant_new_double(info[kNowPlayingInfoPlaybackRate].doubleValue());
    if (name == "Volume" || name == "MinimumRate" || name == "MaximumRate") return g_variant_new_double(1.0);
    if (name == "CanGoNext" || name == "CanGoPrevious" || name == "CanPlay" || name == "CanPause" ||
        name == "CanControl")
        return g_variant_new_boolean(TRUE);
    // Not reached for the properties in kIntrospection, each of which has a branch above; a newly
    // declared one needs its own.
    return nullptr;
}

// Runs on the updating thread, not the bus thread, and takes the centre's lock itself, so it must
// be called without it.
void NowPlayingInfoCenter::Bus::emitChanged() {
    GDBusConnection* bus = nullptr;
    GVariantBuilder changed;
    g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
    {
        std::lock_guard lock(center->_lock);
        if (!connection) return;
        // The extra reference keeps the connection alive after the lock is released, even if the
        // bus thread drops its own meanwhile.
        bus = G_DBUS_CONNECTION(g_object_ref(connection));
        const Value& info = center->_info;
        g_variant_builder_add(&changed, "{sv}", "Metadata", metadata(info));
        g_variant_builder_add(&changed, "{sv}", "PlaybackStatus",
                              g_variant_new_string(playbackStatus(info).c_str()));
        g_variant_builder_add(&changed, "{sv}", "LoopStatus", g_variant_new_string(loopStatus(info).c_str()));
        g_variant_builder_add(&changed, "{sv}", "Shuffle",
                              g_variant_new_boolean(info[kNowPlayingInfoShuffleMode].intValue() == 3));
    }
    // The null destination broadcasts to all listeners. Position is left out because MPRIS has
    // clients read it instead of expecting change signals. g_variant_new consumes the builder, and
    // the last null stands for an empty list of invalidated names.
    g_dbus_connection_emit_signal(bus, nullptr, kObjectPath, "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  g_variant_new("(sa{sv}as)", kPlayerInterface, &changed, nullptr), nullptr);
    g_object_unref(bus);
}

// Asks the bus daemon which user owns the sender's connection. A missing sender, an error or a
// timeout counts as another user.
bool NowPlayingInfoCenter::Bus::peerIsOurUser(GDBusConnection* bus, const char* sender) {
    if (!sender) return false;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetConnectionUnixUser",
        g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kBusCallTimeoutMs, nullptr, &error);
    if (!reply) {
        g_clear_error(&error);
        return false;
    }
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    return uid == getuid();
}

void NowPlayingInfoCenter::Bus::call(GDBusConnection* bus, const char* sender, const char* method,
                                     GDBusMethodInvocation* invocation) {
    std::string name = method;
    // Both are acknowledged without effect, in line with CanRaise and CanQuit being false.
    if (name == "Raise" || name == "Quit") {
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    // Another user's program on the same bus does not drive this box's player.
    if (!peerIsOurUser(bus, sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorRefused, "Caller is not this box's user");
        return;
    }
    for (const MethodCommand& entry : kMethodCommands) {
        if (name != entry.name) continue;
        Value status = center->performCommand(entry.command);
        // A status array starting with 0 is success. [1] is a failure, and so is the empty array
        // that performCommand returns when no handler is installed.
        if (status.count() > 0 && status[size_t(0)].intValue() == 0)
            g_dbus_method_invocation_return_value(invocation, nullptr);
        else
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorFailed, "Command not performed");
        return;
    }
    // The return functions consume the invocation, so each path through this method answers
    // exactly once.
    g_dbus_method_invocation_return_dbus_error(invocation, kErrorNotSupported, "Not supported");
}

// Artwork goes on the bus as a file URL: a private file named by the digest of its bytes, made
// fresh (never through a link an intruder placed), the previous picture removed.
void NowPlayingInfoCenter::Bus::publishArtwork(const Value& info) {
    // The caller holds the centre's lock, which guards artworkPath and artworkDigest.
    const Bytes& bytes = info[kNowPlayingInfoArtworkData].dataValue();
    if (bytes.empty()) {
        if (!artworkPath.empty()) ::unlink(artworkPath.c_str());
        artworkPath.clear();
        artworkDigest.clear();
        return;
    }
    std::string digest = hexString(sha256(std::span<const uint8_t>(bytes.data(), bytes.size())));
    // An unchanged picture keeps its file and therefore its URL.
    if (digest == artworkDigest) return;
    std::string folder = boxPath("/var/mobile/Library/Caches/NowPlaying");
    if (folder.empty()) return;
    (void)createDirectory(folder, true);
    // The folder may already have existed with a wider mode, so it is narrowed here before
    // anything is written to it.
    if (::chmod(folder.c_str(), 0700) != 0) return;
    std::string path = folder + "/" + digest;
    ::unlink(path.c_str());
    // O_EXCL fails on an existing file, hence the unlink just before, which clears a leftover of
    // the same digest from an earlier run.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    size_t written = 0;
    while (written < bytes.size()) {
        // write may take fewer bytes than asked, so the loop goes on from where it stopped. An
        // error ends it, and the size check below then removes the partial file.
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += size_t(n);
    }
    ::close(fd);
    if (written != bytes.size()) {
        ::unlink(path.c_str());
        return;
    }
    // The old picture is removed once the new one is complete, and the fields change last, so a
    // failed write leaves them describing the previous file.
    if (!artworkPath.empty() && artworkPath != path) ::unlink(artworkPath.c_str());
    artworkPath = path;
    artworkDigest = digest;
}

Ref<NowPlayingInfoCenter> NowPlayingInfoCenter::defaultCenter() {
    std::lock_guard lock(defaultLock());
    // Created on first use, and again after setDefaultCenter was given a null reference.
    if (!defaultSlot()) defaultSlot() = make<NowPlayingInfoCenter>();
    return defaultSlot();
}

void NowPlayingInfoCenter::setDefaultCenter(Ref<NowPlayingInfoCenter> center) {
    // Declared outside the locked block so that the old centre is released after defaultLock is
    // free. Its destructor may join the bus thread, and a command handler on that thread calling
    // defaultCenter() would otherwise deadlock.
    Ref<NowPlayingInfoCenter> previous;
    {
        std::lock_guard lock(defaultLock());
        previous = std::move(defaultSlot());
        defaultSlot() = std::move(center);
    }
}

NowPlayingInfoCenter::NowPlayingInfoCenter(std::string busAddress) : _busAddress(std::move(busAddress)) {}

NowPlayingInfoCenter::~NowPlayingInfoCenter() {
    if (!_bus) return;
    // Quit from inside the loop: a quit asked for before the loop runs would be lost.
    GSource* quit = g_idle_source_new();
    g_source_set_callback(
        quit,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        _bus->loop, nullptr);
    g_source_attach(quit, _bus->context);
    g_source_unref(quit);
    // After the join no other thread uses the bus state, so the artwork path can be read without
    // the lock and the loop and context released.
    if (_bus->thread.joinable()) _bus->thread.join();
    if (!_bus->artworkPath.empty()) ::unlink(_bus->artworkPath.c_str());
    g_main_loop_unref(_bus->loop);
    g_main_context_unref(_bus->context);
}

void NowPlayingInfoCenter::setNowPlayingInfo(const Value& info, int mergePolicy) {
    {
        std::lock_guard lock(_lock);
        // Under any other policy, keys absent from the update keep their earlier values.
        if (mergePolicy == kNowPlayingInfoMergePolicyReplace || !_info.isDictionary()) {
            _info = Value::dictionary();
            _stampUptime = NAN;
        }
        if (info.isDictionary()) {
            for (const auto& key : info.allKeys()) _info.setObjectForKey(info[key], key);
            // The stamp is a wall date; how long ago it was is counted from here on the monotonic
            // clock, so a step of the date moves no position. A stamp ahead of now (the date
            // stepped back since it was taken) counts as taken now.
            if (const Value& stamp = info[kNowPlayingInfoTimestamp]; stamp.isDate())
                _stampUptime = Clock::currentUptime() -
                               std::max(0.0, Clock::currentDate().timeIntervalSinceDate(stamp.dateValue()));
        }
        // Done under the lock and before the signal, so the metadata sent by emitChanged already
        // names the new picture.
        if (_bus) _bus->publishArtwork(_info);
    }
    // Both calls come after the lock is released: emitChanged takes it itself, and observers may
    // read nowPlayingInfo() back.
    if (_bus) _bus->emitChanged();
    NotificationCenter::defaultCenter()->postNotificationNameObject(kNowPlayingInfoDidChangeNotification, this);
}

std::optional<std::string> NowPlayingInfoCenter::nowPlayingApplicationBundleIdentifier() const {
    {
        std::lock_guard lock(_lock);
        if (!_canBeNowPlaying) return std::nullopt;
    }
    // The program's identifier: its bundle's, else the shell's own domain name.
    auto bundle = Bundle::mainBundle();
    const Value& declared = bundle ? bundle->infoDictionary()["CFBundleIdentifier"] : nullValue();
    return declared.isString() && !declared.stringValue().empty() ? declared.stringValue()
                                                                    : std::string(kKRXDorvanePreferencesDomain);
}

Value NowPlayingInfoCenter::nowPlayingInfo() const {
    std::lock_guard lock(_lock);
    return _info;
}

void NowPlayingInfoCenter::setCanBeNowPlayingApplication(bool can) {
    {
        std::lock_guard lock(_lock);
        _canBeNowPlaying = can;
    }
    // Passing false changes the flag but leaves a running bus thread and its name in place;
    // passing true again does not start a second one.
    if (!can || _bus) return;
    auto bus = std::make_unique<Bus>();
    bus->center = this;
    bus->context = g_main_context_new();
    bus->loop = g_main_loop_new(bus->context, FALSE);
    // Ownership moves to _bus below, and this pointer still reaches the object to start its
    // thread.
    Bus* raw = bus.get();
    {
        std::lock_guard lock(_lock);
        _bus = std::move(bus);
        // Info set before the bus existed has had no artwork file made, so it is written now,
        // ahead of the thread's first metadata read.
        _bus->publishArtwork(_info);
    }
    // The address is copied into the lambda, so the thread does not read the centre's member.
    raw->thread = std::thread([raw, address = _busAddress] { raw->run(address); });
}

void NowPlayingInfoCenter::setCommandHandler(CommandHandler handler) {
    std::lock_guard lock(_lock);
    _handler = std::move(handler);
}

Value NowPlayingInfoCenter::performCommand(int command) {
    CommandHandler handler;
    {
        std::lock_guard lock(_lock);
        // Copied so that the handler runs without the lock and can itself call setNowPlayingInfo
        // or replace the handler. For commands from the bus it runs on the bus thread.
        handler = _handler;
    }
    return handler ? handler(command) : Value::array();
}

bool NowPlayingInfoCenter::waitUntilPublishedForTesting(double seconds) {
    if (!_bus) return false;
    std::unique_lock lock(_bus->stateLock);
    // The predicate covers a set-up that finished before the wait began. On a timeout nameOwned
    // normally still has its initial false, so the result means not published.
    _bus->stateChanged.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return _bus->setUpDone; });
    return _bus->nameOwned;
}

}  // namespace pf
