/*
 * Keeps a local copy of BlueZ's first adapter and of its known devices, and turns D-Bus traffic
 * into notifications and completions. The constructor subscribes to signals, takes one snapshot of
 * the objects and then exports the pairing agent; from there on, signals keep the copy current,
 * and the getters answer from it without asking the daemon. Requests look a device up by address,
 * call its object path and finish through an outcome held in _open. Pairing joins two paths:
 * pair() or connect() marks the address in _pairing, agentCall() answers BlueZ's questions for
 * marked addresses, and finishPairing() clears what both left behind.
 */
#include "platform/bluetooth/BlueZBluetoothService.h"

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"

#include <algorithm>

namespace pf {
namespace {

constexpr const char* kBlueZ = "org.bluez";
constexpr const char* kAdapter = "org.bluez.Adapter1";
constexpr const char* kDevice = "org.bluez.Device1";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kObjectManager = "org.freedesktop.DBus.ObjectManager";

// The agent's interface in D-Bus introspection form: o is an object path, s a string, u a 32-bit
// and q a 16-bit unsigned number. Argument types here must match what agentCall() unpacks and
// returns, for instance (s) as the reply to RequestPinCode.
constexpr const char* kAgentXML =
    "<node><interface name='org.bluez.Agent1'>"
    "<method name='Release'/>"
    "<method name='RequestPinCode'><arg type='o' direction='in'/><arg type='s' direction='out'/></method>"
    "<method name='DisplayPinCode'><arg type='o' direction='in'/><arg type='s' direction='in'/></method>"
    "<method name='RequestPasskey'><arg type='o' direction='in'/><arg type='u' direction='out'/></method>"
    "<method name='DisplayPasskey'><arg type='o' direction='in'/><arg type='u' direction='in'/><arg type='q' direction='in'/></method>"
    "<method name='RequestConfirmation'><arg type='o' direction='in'/><arg type='u' direction='in'/></method>"
    "<method name='RequestAuthorization'><arg type='o' direction='in'/></method>"
    "<method name='AuthorizeService'><arg type='o' direction='in'/><arg type='s' direction='in'/></method>"
    "<method name='Cancel'/>"
    "</interface></node>";

// Builds a full record from a complete Device1 dictionary. It does not suit a change signal, which
// carries just the properties that changed; deviceChanged() merges those into the existing record.
BluetoothDevice deviceFromProperties(GVariant* properties) {
    BluetoothDevice device{DBusValues::string(properties, "Address"), DBusValues::string(properties, "Alias"),
                           DBusValues::string(properties, "Icon"), DBusValues::boolean(properties, "Paired"),
                           DBusValues::boolean(properties, "Connected")};
    // The type is worked out after the record is built because it depends on both the numeric
    // class and the icon name just stored in device.type.
    device.deviceType = bluetoothDeviceTypeForClassIcon(uint32_t(DBusValues::integer(properties, "Class")), device.type);
    return device;
}

// Replying consumes the invocation, so the pointer must not be used or answered again afterwards.
// Callers that took it from a map therefore erase or overwrite that entry as well.
void reject(GDBusMethodInvocation* invocation, const char* why) {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.bluez.Error.Rejected", why);
}

}  // namespace

// Each early return leaves the object usable in a reduced state. With no bus or no adapter,
// _adapter stays empty, so isAvailable() is false and the adapter methods return before they touch
// _bus. A failure to set up the agent comes later, so the adapter and the devices remain
// available.
BlueZBluetoothService::BlueZBluetoothService() {
    std::string reason;
    _bus = DBusClient::connectToSystemBus(&reason);
    if (!_bus) {
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no system bus (%@)", reason);
        return;
    }
    // The subscriptions come before the snapshot below. In the other order, a device added between
    // the two steps would be missed; this way its signal reaches deviceSeen(), which skips a path
    // it already has.
    _bus->subscribe(kBlueZ, kObjectManager, "InterfacesAdded", "/",
                    [this](const std::string&, const std::string&, GVariant* parameters) {
                        const gchar* path = nullptr;
                        GVariant* interfaces = nullptr;
                        // g_variant_get() requires a value that matches its format string, so a
                        // signal of another shape is dropped before unpacking.
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa{sa{sv}})"))) return;
                        // The & form borrows the path from parameters, while the @ form hands over
                        // a new reference, which is why interfaces is released at the end and path
                        // is not.
                        g_variant_get(parameters, "(&o@a{sa{sv}})", &path, &interfaces);
                        if (GVariant* device = g_variant_lookup_value(interfaces, kDevice, G_VARIANT_TYPE_VARDICT)) {
                            deviceSeen(path, device);
                            g_variant_unref(device);
                        }
                        g_variant_unref(interfaces);
                    });
    _bus->subscribe(kBlueZ, kObjectManager, "InterfacesRemoved", "/",
                    [this](const std::string&, const std::string&, GVariant* parameters) {
                        const gchar* path = nullptr;
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oas)"))) return;
                        g_variant_get(parameters, "(&oas)", &path, nullptr);
                        Known* known = byPath(path);
                        if (!known) return;
                        // A copy, because known points into _devices and the erase on the next
                        // line invalidates it. The address is still needed for the clean-up and
                        // the whole record for the notification.
                        BluetoothDevice gone = known->device;
                        std::erase_if(_devices, [&](const Known& entry) { return entry.path == path; });
                        // Forgetting the address lets the device be announced again if it comes
                        // back during the same scan.
                        _announced.erase(gone.address);
                        // A PIN is for a device in range only.
                        _pins.erase(gone.address);
                        if (auto waiting = _pinRequests.find(gone.address); waiting != _pinRequests.end()) {
                            reject(waiting->second, "device gone");
                            _pinRequests.erase(waiting);
                        }
                        // Posted last, so an observer that asks for the device lists no longer
                        // finds this one in them.
                        post(kBluetoothDeviceRemovedNotification, &gone);
                    });
    _bus->subscribe(kBlueZ, kProperties, "PropertiesChanged", "",
                    [this](const std::string& path, const std::string&, GVariant* parameters) {
                        const gchar* interface = nullptr;
                        GVariant* changed = nullptr;
                        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
                        g_variant_get(parameters, "(&s@a{sv}as)", &interface, &changed, nullptr);
                        // Held as a std::string so that the comparisons below look at the
                        // characters; two plain char pointers would be compared by address.
                        std::string name = interface;
                        // The path is checked too, since a second adapter sends the same interface
                        // name and its power state must not overwrite that of the adapter in use.
                        if (name == kAdapter && path == _adapter) {
                            adapterChanged(changed);
                        } else if (name == kDevice) {
                            deviceChanged(path, changed);
                        }
                        g_variant_unref(changed);
                    });
    GVariant* objects = _bus->callAndWait(kBlueZ, "/", kObjectManager, "GetManagedObjects", nullptr, &reason);
    if (!objects) {
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no Bluetooth service (%@)", reason);
        return;
    }
    GVariantIter* entries = nullptr;
    const gchar* path = nullptr;
    GVariant* interfaces = nullptr;
    g_variant_get(objects, "(a{oa{sa{sv}}})", &entries);
    // g_variant_iter_loop() releases the previous interfaces value on each round, so the body must
    // not unref it, and leaving the loop early would leak the current one. The path is borrowed,
    // but _adapter and Known keep copies as strings.
    while (g_variant_iter_loop(entries, "{&o@a{sa{sv}}}", &path, &interfaces)) {
        if (GVariant* adapter = g_variant_lookup_value(interfaces, kAdapter, G_VARIANT_TYPE_VARDICT)) {
            // The first adapter in the reply wins; later ones leave the path and both states as
            // they are. The states are set without notifications, being starting values and not
            // changes.
            if (_adapter.empty()) {
                _adapter = path;
                _powerState = DBusValues::boolean(adapter, "Powered") ? kBluetoothPowerOn : kBluetoothPowerOff;
                _discovering = DBusValues::boolean(adapter, "Discovering");
            }
            g_variant_unref(adapter);
        }
        if (GVariant* device = g_variant_lookup_value(interfaces, kDevice, G_VARIANT_TYPE_VARDICT)) {
            _devices.push_back(Known{path, deviceFromProperties(device)});
            g_variant_unref(device);
        }
    }
    g_variant_iter_free(entries);
    g_variant_unref(objects);
    if (_adapter.empty()) return;
    // The object is exported before RegisterAgent, so that it can already answer when BlueZ learns
    // its path. RequestDefaultAgent comes last because BlueZ accepts it just for an agent that is
    // registered.
    if (!_bus->registerObject(kAgentPath, kAgentXML,
                              [this](const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
                                  agentCall(method, parameters, invocation);
                              },
                              &reason)) {
        _KRXLog(3, kKRXSystemLog, "Bluetooth: no pairing agent (%@)", reason);
        return;
    }
    GVariant* registered = _bus->callAndWait(kBlueZ, "/org/bluez", "org.bluez.AgentManager1", "RegisterAgent",
                                             g_variant_new("(os)", kAgentPath, "KeyboardDisplay"), &reason);
    if (registered) {
        g_variant_unref(registered);
        if (GVariant* asDefault = _bus->callAndWait(kBlueZ, "/org/bluez", "org.bluez.AgentManager1", "RequestDefaultAgent",
                                                    g_variant_new("(o)", kAgentPath), &reason))
            g_variant_unref(asDefault);
    } else {
        _KRXLog(3, kKRXSystemLog, "Bluetooth: the pairing agent was refused (%@)", reason);
    }
}

BlueZBluetoothService::~BlueZBluetoothService() {
    // Requests still parked are refused before the bus is dropped: BlueZ gets an answer instead of
    // waiting, and the reply releases the invocation that the map was holding.
    for (auto& [address, invocation] : _confirmations) reject(invocation, "gone");
    for (auto& [address, invocation] : _pinRequests) reject(invocation, "gone");
    // No reply reaches the service once its bus is gone, so a request still open ends here:
    // cancelled, from the main loop (a completion may call the service it came from, which must
    // not be this one half destroyed). A time-out already due still comes first, once.
    _bus.reset();
    for (const auto& outcome : _open) outcome.finishLater(kBluetoothErrorCancelled);
}

// Each request gets an outcome with a time limit, one copy going to the caller and one staying in
// _open for the destructor to cancel. Settled entries are removed here, on the next request, so
// the list does not keep growing.
OneOutcome<const std::string&> BlueZBluetoothService::open(Done done) {
    std::erase_if(_open, [](const auto& outcome) { return !outcome.isPending(); });
    OneOutcome<const std::string&> outcome(std::move(done), timeout(), std::string("timed out"));
    _open.push_back(outcome);
    return outcome;
}

std::string BlueZBluetoothService::busName() const { return _bus ? _bus->uniqueName() : ""; }

// The result points into _devices and is null for an unknown address. Adding or removing a device
// invalidates it, so code that posts or waits for a reply copies what it needs or looks the device
// up again.
BlueZBluetoothService::Known* BlueZBluetoothService::byAddress(const std::string& address) {
    for (auto& known : _devices) {
        if (known.device.address == address) return &known;
    }
    return nullptr;
}

// Replies and signals identify a device by path, while callers use the address. The same limits on
// the pointer's life apply as for byAddress().
BlueZBluetoothService::Known* BlueZBluetoothService::byPath(const std::string& path) {
    for (auto& known : _devices) {
        if (known.path == path) return &known;
    }
    return nullptr;
}

// Adds a device once per path, then announces it if a scan of ours is on, it is unpaired and its
// address is not yet in _announced. The insertion is the last test for a reason: made earlier, it
// would mark a device as announced when no notification went out.
void BlueZBluetoothService::deviceSeen(const std::string& path, GVariant* properties) {
    if (!byPath(path)) {
        _devices.push_back(Known{path, deviceFromProperties(properties)});
    }
    Known* known = byPath(path);
    // Found while no scan of ours runs, it is announced when one starts: a device the daemon
    // knew before a screen asked would otherwise count as told to nobody.
    if (!_scanRequested || known->device.paired || !_announced.insert(known->device.address).second) return;
    // A copy, so the record passed to observers stays valid even if one of them causes _devices to
    // change.
    const BluetoothDevice found = known->device;
    post(kBluetoothDeviceDiscoveredNotification, &found);
}

// The dictionary holds just the properties that changed, so a missing entry means no change, not
// false. That is why each property is looked up before it is read.
void BlueZBluetoothService::adapterChanged(GVariant* changed) {
    if (GVariant* powered = g_variant_lookup_value(changed, "Powered", G_VARIANT_TYPE_BOOLEAN)) {
        int state = g_variant_get_boolean(powered) ? kBluetoothPowerOn : kBluetoothPowerOff;
        g_variant_unref(powered);
        // While setPowered() is in progress the state is kBluetoothPowerChanging, which differs
        // from both on and off, so the first signal gets through. A signal repeating a known state
        // posts nothing.
        if (state != _powerState) {
            _powerState = state;
            post(kBluetoothPowerChangedNotification, nullptr, state);
        }
    }
    if (GVariant* discovering = g_variant_lookup_value(changed, "Discovering", G_VARIANT_TYPE_BOOLEAN)) {
        bool now = g_variant_get_boolean(discovering);
        g_variant_unref(discovering);
        if (now != _discovering) {
            _discovering = now;
            post(kBluetoothDiscoveryStateChangedNotification, nullptr);
            // The end of discovery gives two notifications: the general state change above, then
            // this one. A start gives just the first.
            if (!now) post(kBluetoothDiscoveryStoppedNotification, nullptr);
        }
    }
}

// Merges a partial change into the stored record, then compares it with the record as it was. A
// change of name, icon or type posts an update; a change of pairing or connection posts a change.
// One signal can cause both, and one that alters nothing posts nothing.
void BlueZBluetoothService::deviceChanged(const std::string& path, GVariant* changed) {
    Known* known = byPath(path);
    if (!known) return;
    BluetoothDevice& device = known->device;
    const BluetoothDevice before = device;
    // The current value goes in as the fallback, so a property absent from the signal keeps its
    // value. With {Connected: true} alone, paired, name and type stay as they were.
    device.paired = DBusValues::boolean(changed, "Paired", device.paired);
    device.connected = DBusValues::boolean(changed, "Connected", device.connected);
    device.name = DBusValues::string(changed, "Alias", device.name);
    device.type = DBusValues::string(changed, "Icon", device.type);
    // The class is read after the icon, so the type is judged with the new icon if both came
    // together. Without a class, a keyboard icon is enough to set the keyboard type; other icons
    // leave the type alone.
    if (GVariant* cls = g_variant_lookup_value(changed, "Class", G_VARIANT_TYPE_UINT32)) {
        device.deviceType = bluetoothDeviceTypeForClassIcon(g_variant_get_uint32(cls), device.type);
        g_variant_unref(cls);
    } else if (device.type == "input-keyboard") {
        device.deviceType = kBluetoothDeviceTypeKeyboard;
    }
    // Copies: an observer may call back into the service and change the list.
    const BluetoothDevice now = device;
    if (now.name != before.name || now.type != before.type || now.deviceType != before.deviceType)
        post(kBluetoothDeviceUpdatedNotification, &now);
    if (now.paired != before.paired || now.connected != before.connected) {
        post(kBluetoothDeviceChangedNotification, &now);
        // Losing the pairing is posted in addition to the general change, and after it: paired
        // going from true to false gives the changed notification, then the unpaired one.
        if (before.paired && !now.paired) post(kBluetoothDeviceUnpairedNotification, &now);
    }
}

int BlueZBluetoothService::powerState() { return _powerState; }

void BlueZBluetoothService::setPowered(bool powered) {
    if (_adapter.empty() || isPowered() == powered) return;
    // The in-between state is stored and posted before the call goes out, so screens can show that
    // a change is under way and the outcome will count as a new state.
    _powerState = kBluetoothPowerChanging;
    post(kBluetoothPowerChangedNotification, nullptr, _powerState);
    _bus->call(kBlueZ, _adapter, kProperties, "Set", g_variant_new("(ssv)", kAdapter, "Powered", g_variant_new_boolean(powered)),
               timeout(), [this](GVariant*, const std::string& error) {
                   if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Bluetooth: power not changed (%@)", error);
                   // The adapter's real state is read back instead of assuming the request worked.
                   // Switching on from off: if the call is refused, the property still reads
                   // false, and the state goes from changing back to off with a notification. If
                   // it worked and the signal came first, the state is already on and nothing is
                   // posted twice.
                   GVariant* now = _bus->property(kBlueZ, _adapter, kAdapter, "Powered");
                   int state = DBusValues::boolean(now) ? kBluetoothPowerOn : kBluetoothPowerOff;
                   if (now) g_variant_unref(now);
                   // The adapter's own change signal may have told it already.
                   if (state == _powerState) return;
                   _powerState = state;
                   post(kBluetoothPowerChangedNotification, nullptr, state);
               });
}

void BlueZBluetoothService::setAdapterSwitch(const char* name, bool on) {
    if (_adapter.empty()) return;
    // The reply handler runs after this method has returned, so it owns a string copy of the name
    // and does not rely on the caller's pointer.
    _bus->call(kBlueZ, _adapter, kProperties, "Set", g_variant_new("(ssv)", kAdapter, name, g_variant_new_boolean(on)), timeout(),
               [name = std::string(name)](GVariant*, const std::string& error) {
                   if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Bluetooth: %@ not changed (%@)", name, error);
               });
}

void BlueZBluetoothService::setScanning(bool on) {
    if (_adapter.empty()) return;
    // Worked out before _scanRequested is overwritten: a second setScanning(true) during a scan is
    // not a new start and leaves _announced and a pending reset alone.
    bool starts = on && !_scanRequested;
    _scanRequested = on;
    if (starts && _resetPending) {
        _announced.clear();
        _resetPending = false;
    }
    _bus->call(kBlueZ, _adapter, kAdapter, on ? "StartDiscovery" : "StopDiscovery", nullptr, timeout(),
               [](GVariant*, const std::string& error) {
                   if (!error.empty()) _KRXLog(3, kKRXSystemLog, "Bluetooth: discovery not changed (%@)", error);
               });
    // Stopping has nothing to announce. _announced is kept as well, so without a reset a later
    // scan stays silent about devices already told.
    if (!on) return;
    // Devices the adapter already knows count as found by this scan.
    for (const auto& known : std::vector<Known>(_devices)) {
        // The insertion doubles as the test: it succeeds the first time an address is seen. The
        // loop runs over a copy of the list because observers may change _devices while it is
        // being walked.
        if (!known.device.paired && _announced.insert(known.device.address).second)
            post(kBluetoothDeviceDiscoveredNotification, &known.device);
    }
}

// Just sets a flag; the addresses are cleared when the next scan starts. A device announced in one
// scan is announced again in the next if this was called in between, and otherwise not. Called
// during a scan, it has no effect until that scan is stopped and a new one begins.
void BlueZBluetoothService::resetDeviceScanning() { _resetPending = true; }

void BlueZBluetoothService::scanForConnectableDevices(uint32_t deviceClass) {
    // Discovery takes no class of device: every device found is announced, its type tells.
    _KRXLog(5, kKRXSystemLog, "Bluetooth: scanning for connectable devices (class %d)", int(deviceClass));
    setScanning(true);
}

std::vector<BluetoothDevice> BlueZBluetoothService::pairedDevices() {
    std::vector<BluetoothDevice> paired;
    for (const auto& known : _devices) {
        if (known.device.paired) paired.push_back(known.device);
    }
    return paired;
}

// Every known unpaired device counts, whether or not it has been announced or a scan has run.
std::vector<BluetoothDevice> BlueZBluetoothService::discoveredDevices() {
    std::vector<BluetoothDevice> found;
    for (const auto& known : _devices) {
        if (!known.device.paired) found.push_back(known.device);
    }
    return found;
}

// Shared by connect() and disconnect(). The two notification names are kept as bare pointers until
// the reply, so they must outlive the call, as constants do.
void BlueZBluetoothService::deviceCall(const std::string& address, const char* method, const char* notification,
                                       const char* failure, Done done) {
    // Opened before the lookup so that the completion also runs when the device is unknown. That
    // case uses finishLater(), which keeps the completion from running inside the caller's own
    // call.
    auto outcome = open(std::move(done));
    Known* known = byAddress(address);
    if (!known) {
        outcome.finishLater("no such device");
        return;
    }
    // The path is copied and looked up again in the reply, as the device may have gone by then. In
    // that case no notification is posted, but the outcome still finishes with the call's result.
    std::string path = known->path;
    _bus->call(kBlueZ, path, kDevice, method, nullptr, timeout(),
               [this, path, notification, failure, outcome](GVariant*, const std::string& error) {
                   if (Known* now = byPath(path)) {
                       if (error.empty())
                           post(notification, &now->device);
                       else
                           post(failure, &now->device, -1, error);
                   }
                   outcome.finish(error);
               });
}

void BlueZBluetoothService::pair(const std::string& address, Done done) {
    auto outcome = open(std::move(done));
    Known* known = byAddress(address);
    if (!known) {
        outcome.finishLater("no such device");
        return;
    }
    _KRXLog(3, kKRXSystemLog, "Bluetooth: pairing %@", known->device.name);
    // Marked before the call, because BlueZ asks the agent while Pair is still unanswered, and
    // agentCall() refuses addresses that are not in _pairing.
    _pairing.insert(address);
    std::string path = known->path;
    _bus->call(kBlueZ, path, kDevice, "Pair", nullptr, timeout(), [this, path, address, outcome](GVariant*, const std::string& error) {
        // This comes before the lookup because it may post a notification, and an observer could
        // change _devices. It also means the PIN result is posted ahead of the paired or failed
        // notification.
        finishPairing(address, error);
        Known* now = byPath(path);
        // If the device vanished meanwhile, a record with just its address stands in, so observers
        // still learn which pairing ended.
        BluetoothDevice device = now ? now->device : BluetoothDevice{address, "", "", false, false};
        if (error.empty()) {
            // The stored record is updated without waiting for the signal. If Paired=true arrives
            // afterwards, deviceChanged() sees no difference and posts no change for it.
            if (now) now->device.paired = true;
            device.paired = true;
            post(kBluetoothDevicePairedNotification, &device);
        } else {
            post(kBluetoothPairingFailedNotification, &device, -1, error);
        }
        outcome.finish(error);
    });
}

void BlueZBluetoothService::connect(const std::string& address, Done done) {
    // An unpaired keyboard pairs as it connects, asking for the PIN the box shows.
    Known* known = byAddress(address);
    // Decided before the call: by the time the reply comes, the device may already be paired, and
    // finishPairing() would then be skipped, leaving the address in _pairing.
    bool pairs = known && !known->device.paired;
    if (pairs) _pairing.insert(address);
    // The caller's completion is wrapped so that pairing state is cleared first, on success, error
    // or time-out alike; the caller can then start another attempt from within it.
    deviceCall(address, "Connect", kBluetoothDeviceConnectedNotification, kBluetoothDeviceConnectionFailedNotification,
               [this, address, pairs, alive = std::weak_ptr<bool>(_alive), done = std::move(done)](const std::string& error) {
                   // A cancellation comes after the service has gone: nothing of it is left to tidy.
                   if (pairs && !alive.expired()) finishPairing(address, error);
                   if (done) done(error);
               });
}

void BlueZBluetoothService::setPINForDevice(const std::string& address, const std::string& pin) {
    auto waiting = _pinRequests.find(address);
    if (waiting == _pinRequests.end()) {
        _pins[address] = pin;
        return;
    }
    // The entry is removed before the reply, since replying gives up the invocation and the map
    // must not keep a pointer to it.
    GDBusMethodInvocation* invocation = waiting->second;
    _pinRequests.erase(waiting);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", pin.c_str()));
}

// Runs at the end of pair(), and of connect() for a device that was unpaired. Anything still
// parked for the address is refused here, so that no agent request outlives its pairing.
void BlueZBluetoothService::finishPairing(const std::string& address, const std::string& error) {
    _pairing.erase(address);
    _pins.erase(address);  // a PIN is good for one pairing
    if (auto waiting = _pinRequests.find(address); waiting != _pinRequests.end()) {
        reject(waiting->second, "pairing ended");
        _pinRequests.erase(waiting);
    }
    if (auto waiting = _confirmations.find(address); waiting != _confirmations.end()) {
        reject(waiting->second, "pairing ended");
        _confirmations.erase(waiting);
    }
    // erase() returns how many entries it removed: 0 means BlueZ asked for neither a PIN nor a
    // confirmation, so no PIN result is announced. Removing the mark also keeps the result from
    // being announced twice.
    if (!_pinAsked.erase(address)) return;
    Known* known = byAddress(address);
    BluetoothDevice device = known ? known->device : BluetoothDevice{address, "", "", false, false};
    if (error.empty())
        post(kBluetoothPINPairingSucceededNotification, &device);
    else
        post(kBluetoothPINPairingFailedNotification, &device, -1, error);
}

void BlueZBluetoothService::disconnect(const std::string& address, Done done) {
    deviceCall(address, "Disconnect", kBluetoothDeviceDisconnectedNotification,
               kBluetoothDeviceDisconnectionFailedNotification, std::move(done));
}

void BlueZBluetoothService::unpair(const std::string& address, Done done) {
    auto outcome = open(std::move(done));
    Known* known = byAddress(address);
    if (!known || _adapter.empty()) {
        outcome.finishLater("no such device");
        return;
    }
    // The removal is announced when the adapter drops the device object.
    _bus->call(kBlueZ, _adapter, kAdapter, "RemoveDevice", g_variant_new("(o)", known->path.c_str()), timeout(),
               [outcome](GVariant*, const std::string& error) { outcome.finish(error); });
}

// Without a parked confirmation this does nothing, so a second tap or a late answer is harmless.
// Acceptance is an empty reply, because RequestConfirmation has no output arguments; refusal is an
// error.
void BlueZBluetoothService::confirmPasskey(const std::string& address, bool accepted) {
    auto found = _confirmations.find(address);
    if (found == _confirmations.end()) return;
    GDBusMethodInvocation* invocation = found->second;
    _confirmations.erase(found);
    if (accepted) g_dbus_method_invocation_return_value(invocation, nullptr);
    else reject(invocation, "declined");
}

void BlueZBluetoothService::agentCall(const std::string& method, GVariant* parameters, GDBusMethodInvocation* invocation) {
    std::string path;
    // Release and Cancel have no arguments, and asking for child 0 of an empty tuple would be an
    // error. Where there is a first argument, it names the device by path.
    if (g_variant_n_children(parameters) > 0) {
        GVariant* first = g_variant_get_child_value(parameters, 0);
        if (g_variant_is_of_type(first, G_VARIANT_TYPE_OBJECT_PATH)) path = g_variant_get_string(first, nullptr);
        g_variant_unref(first);
    }
    Known* known = path.empty() ? nullptr : byPath(path);
    if (method == "RequestPinCode") {
        if (!known) return reject(invocation, "unknown device");
        // Copied before the post, since an observer may change the list and known is not to be
        // relied on afterwards.
        const std::string address = known->device.address;
        post(kBluetoothPINRequestedNotification, &known->device);
        if (!_pairing.count(address)) return reject(invocation, "not pairing this device");
        _pinAsked.insert(address);
        // Looked up after the post on purpose: a PIN set by an observer during it finds no parked
        // request, lands in _pins and is used at once. Otherwise the invocation is parked below,
        // and setPINForDevice() answers it later.
        auto pin = _pins.find(address);
        if (pin == _pins.end()) {
            // The PIN comes once the box shows one; the pairing's end refuses the request.
            if (auto earlier = _pinRequests.find(address); earlier != _pinRequests.end()) reject(earlier->second, "replaced");
            _pinRequests[address] = invocation;
            return;
        }
        std::string code = pin->second;
        // Taken out before it is sent, so a repeated request in the same pairing needs a new PIN.
        _pins.erase(pin);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", code.c_str()));
        return;
    }
    if (method == "RequestConfirmation") {
        if (!known || !_pairing.count(known->device.address)) return reject(invocation, "not pairing this device");
        // Its end is announced as a PIN pairing's: the passkey screen waits for it.
        _pinAsked.insert(known->device.address);
        // The passkey travels as a number, so leading zeros are lost: 001234 arrives as 1234, and
        // a screen has to pad it to match the device. The 64-bit value below holds the full
        // unsigned range.
        guint32 passkey = 0;
        g_variant_get(parameters, "(&ou)", nullptr, &passkey);
        if (auto earlier = _confirmations.find(known->device.address); earlier != _confirmations.end()) reject(earlier->second, "replaced");
        // Parked until confirmPasskey() or finishPairing() answers it. An earlier request for the
        // same address was refused just above, as overwriting it would leave it without a reply.
        _confirmations[known->device.address] = invocation;
        Value info = Value::dictionary({{"address", known->device.address}, {"name", known->device.name},
                                        {"type", known->device.type}, {"passkey", Value(static_cast<int64_t>(passkey))}});
        NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kBluetoothPasskeyConfirmationNotification,
                                                                               nullptr, std::move(info));
        return;
    }
    if (method == "DisplayPinCode" || method == "DisplayPasskey" || method == "Release" || method == "Cancel") {
        // These calls expect no data back, so an empty reply is enough to let BlueZ carry on.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        return;
    }
    // Passkeys typed on the box and service authorisations are not asked for by the box's screens.
    reject(invocation, "not supported");
}

}  // namespace pf
