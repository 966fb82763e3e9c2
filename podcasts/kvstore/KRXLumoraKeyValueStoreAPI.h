#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class DispatchQueue;
}

// One key to fetch, with the version the box already holds (none when it holds none).
class KRXLumoraKeyValueStoreGetItem final : public pf::Object {
public:
    static pf::Ref<KRXLumoraKeyValueStoreGetItem> getItemWithKeySinceVersion(const std::string& key,
                                                                             std::optional<std::string> sinceVersion);
    const std::string& key() const { return _key; }
    const std::optional<std::string>& sinceVersion() const { return _sinceVersion; }

    KRXLumoraKeyValueStoreGetItem(std::string key, std::optional<std::string> sinceVersion)
        : _key(std::move(key)), _sinceVersion(std::move(sinceVersion)) {}

private:
    ~KRXLumoraKeyValueStoreGetItem() override = default;
    const std::string _key;
    const std::optional<std::string> _sinceVersion;
};

// One encoded value to store, with the service version it was derived from ("1" for none).
class KRXLumoraKeyValueStorePutItem final : public pf::Object {
public:
    static pf::Ref<KRXLumoraKeyValueStorePutItem> putItemWithKeyValueBaseVersion(const std::string& key,
                                                                                 pf::Bytes value,
                                                                                 std::string baseVersion);
    const std::string& key() const { return _key; }
    const pf::Bytes& value() const { return _value; }
    const std::string& baseVersion() const { return _baseVersion; }

    KRXLumoraKeyValueStorePutItem(std::string key, pf::Bytes value, std::string baseVersion)
        : _key(std::move(key)), _value(std::move(value)), _baseVersion(std::move(baseVersion)) {}

private:
    ~KRXLumoraKeyValueStorePutItem() override = default;
    const std::string _key;
    const pf::Bytes _value;
    const std::string _baseVersion;
};

// The store's key-value service. Handlers get the reply's "values" array, or null when the
// request failed (encoding, load, or a reply that is no dictionary); they run on `queue`, the
// main queue when it is null.
class KRXLumoraKeyValueStoreAPI {
public:
    using Handler = std::function<void(pf::Value values)>;
    static void getAllRequestDomainQueueHandler(const std::vector<pf::Ref<KRXLumoraKeyValueStoreGetItem>>& items,
                                                const std::string& domain, pf::Ref<pf::DispatchQueue> queue,
                                                Handler handler);
    static void putAllRequestDomainQueueHandler(const std::vector<pf::Ref<KRXLumoraKeyValueStorePutItem>>& items,
                                                const std::string& domain, pf::Ref<pf::DispatchQueue> queue,
                                                Handler handler);
};
