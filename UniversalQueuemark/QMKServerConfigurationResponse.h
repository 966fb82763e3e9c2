#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>
#include <string>

// One configuration of the watch-list service as it was fetched: the dictionary under the reply's
// "data", when it goes stale, and the hash of the user environment it was fetched for. Immutable,
// so one may be shared between threads and handed out as it is.
class QMKServerConfigurationResponse final : public pf::Object, public pf::KeyedCoding {
public:
    // How an unarchiver builds one: the dictionary, the date and the hash are all needed.
    static pf::KeyedArchiveClass archiveClass();
    std::string classNameForArchiver() const override { return "QMKServerConfigurationResponse"; }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

    QMKServerConfigurationResponse(pf::Value responseDictionary, std::optional<pf::Date> expirationDate,
                                   uint32_t environmentHash);
    // From the top dictionary of the cache file; null unless "response" is data holding JSON and
    // "expirationDate" and "environmentHash" are there.
    static pf::Ref<QMKServerConfigurationResponse> initWithDictionary(const pf::Value& dictionary);

    // The cache file's top dictionary; null when the configuration is not JSON-serialisable.
    pf::Value dictionaryRepresentation() const;

    // Null when the reply held no configuration.
    const pf::Value& responseDictionary() const { return _responseDictionary; }
    const std::optional<pf::Date>& expirationDate() const { return _expirationDate; }
    uint32_t environmentHash() const { return _environmentHash; }

    pf::Value endpointsDictionary() const;
    // Null when any key or value is not a text: the pairs are sent only whole.
    pf::Value requiredRequestKeyValuePairsDictionary() const;
    std::optional<std::string> utsk() const;
    std::optional<std::string> vppaStatusString() const;
    // 1 "reminder", 2 "grace", 3 "expired" (in any case); 0 for anything else.
    int vppaStatus() const;
    pf::URL playActivityURL() const;
    bool isActiveUser() const;
    pf::Value vppaSessionDurationInMillis() const;
    std::optional<std::string> utsc() const;

    // The seconds a configuration lives from its fetch: its "expirationInSeconds" when positive,
    // else 0.
    static double lifetimeOfConfiguration(const pf::Value& configuration);
    // The expiration is stored with the configuration and must outlive a restart, so it is a
    // wall date. One further ahead of `now` than the configuration's lifetime means the clock
    // was set back since the fetch: it counts as passed, so a step back cannot keep a
    // configuration for good.
    bool isExpiredAt(pf::Date now) const;

    // Not expired (strictly), fetched for the current user environment, and holding a dictionary.
    bool isValid() const;
    bool isValidIgnoringExpiration() const;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~QMKServerConfigurationResponse() override = default;

    const pf::Value _responseDictionary;
    const std::optional<pf::Date> _expirationDate;
    const uint32_t _environmentHash;
};
