/*
 * Reads object paths and saved connections from NetworkManager with blocking D-Bus calls.
 * savedConnections asks for the list of paths, then for the settings of each path, and the
 * SavedConnection readers look values up in that copy without further calls. Failures are not
 * reported: a failed call yields an empty list or a skipped entry.
 */
#include "platform/network/NetworkManagerAPI.h"

namespace pf::NetworkManagerAPI {
namespace {

// The dictionary of one setting, a new reference or null.
GVariant* setting(GVariant* settings, const char* name) {
    return settings ? g_variant_lookup_value(settings, name, G_VARIANT_TYPE_VARDICT) : nullptr;
}

}  // namespace

std::vector<std::string> objectPaths(DBusClient& bus, const std::string& path, const char* interface, const char* method) {
    std::vector<std::string> paths;
    std::string error;
    GVariant* reply = bus.callAndWait(kService, path, interface, method, nullptr, &error);
    if (!reply) return paths;
    // Checked first because g_variant_get requires a format that fits the value's type.
    if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(ao)"))) {
        GVariantIter* list = nullptr;
        const gchar* each = nullptr;
        g_variant_get(reply, "(ao)", &list);
        while (g_variant_iter_loop(list, "&o", &each)) paths.push_back(each);
        g_variant_iter_free(list);
    }
    g_variant_unref(reply);
    return paths;
}

std::vector<SavedConnection> savedConnections(DBusClient& bus) {
    std::vector<SavedConnection> found;
    for (const auto& path : objectPaths(bus, kSettingsPath, kSettings, "ListConnections")) {
        std::string error;
        GVariant* reply = bus.callAndWait(kService, path, kConnection, "GetSettings", nullptr, &error);
        if (!reply) continue;
        // The child is a reference of its own, so the entry keeps the settings after the reply is
        // released.
        if (g_variant_is_of_type(reply, G_VARIANT_TYPE("(a{sa{sv}})"))) found.emplace_back(path, g_variant_get_child_value(reply, 0));
        g_variant_unref(reply);
    }
    return found;
}

// The setting's dictionary is null when it is missing; the value is read out before the reference
// is dropped.
std::string SavedConnection::string(const char* name, const char* key) const {
    GVariant* values = setting(settings, name);
    std::string value = DBusValues::string(values, key);
    if (values) g_variant_unref(values);
    return value;
}

bool SavedConnection::boolean(const char* name, const char* key, bool fallback) const {
    GVariant* values = setting(settings, name);
    bool value = DBusValues::boolean(values, key, fallback);
    if (values) g_variant_unref(values);
    return value;
}

int64_t SavedConnection::integer(const char* name, const char* key) const {
    GVariant* values = setting(settings, name);
    int64_t value = DBusValues::integer(values, key);
    if (values) g_variant_unref(values);
    return value;
}

}  // namespace pf::NetworkManagerAPI
