#pragma once

#include "platform/network/DBusClient.h"

#include <string>
#include <utility>
#include <vector>

// Names and small readers of NetworkManager's D-Bus API, shared by the Wi-Fi, set-up and VPN
// backends.
namespace pf::NetworkManagerAPI {

inline constexpr const char* kService = "org.freedesktop.NetworkManager";
inline constexpr const char* kPath = "/org/freedesktop/NetworkManager";
inline constexpr const char* kSettingsPath = "/org/freedesktop/NetworkManager/Settings";
inline constexpr const char* kSettings = "org.freedesktop.NetworkManager.Settings";
inline constexpr const char* kConnection = "org.freedesktop.NetworkManager.Settings.Connection";
inline constexpr const char* kDevice = "org.freedesktop.NetworkManager.Device";
inline constexpr const char* kWireless = "org.freedesktop.NetworkManager.Device.Wireless";
inline constexpr const char* kAccessPoint = "org.freedesktop.NetworkManager.AccessPoint";
inline constexpr const char* kActive = "org.freedesktop.NetworkManager.Connection.Active";

// The object paths a method of `interface` at `path` answers as "(ao)"; none when it fails.
std::vector<std::string> objectPaths(DBusClient& bus, const std::string& path, const char* interface, const char* method);

// One saved connection: its path and settings (a{sa{sv}}, a reference the entry owns).
struct SavedConnection {
    std::string path;
    GVariant* settings = nullptr;

    SavedConnection(std::string path, GVariant* settings) : path(std::move(path)), settings(settings) {}
    SavedConnection(SavedConnection&& other) noexcept : path(std::move(other.path)), settings(other.settings) {
        other.settings = nullptr;
    }
    SavedConnection(const SavedConnection&) = delete;
    SavedConnection& operator=(const SavedConnection&) = delete;
    ~SavedConnection() {
        if (settings) g_variant_unref(settings);
    }
    // A value of one setting ("connection", "id"; a byte string such as an SSID as its bytes),
    // with the fallback when it is missing.
    std::string string(const char* setting, const char* key) const;
    bool boolean(const char* setting, const char* key, bool fallback) const;
    int64_t integer(const char* setting, const char* key) const;
};

// Every saved connection (secrets are never part of the settings NetworkManager gives out).
std::vector<SavedConnection> savedConnections(DBusClient& bus);

}  // namespace pf::NetworkManagerAPI
