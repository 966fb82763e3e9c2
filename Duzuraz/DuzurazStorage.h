#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <optional>
#include <string>

// Small key-value stores per device account that the bridge keeps for the facade. The facade's
// copy lives in the mirror ("storage", entry "data": account key -> item map); every change is
// made there and then all stores are sent back as the one property "data".
class DuzurazStorage final : public DuzurazVazObject {
public:
    static constexpr const char* NO_DEVICE_ACCOUNT = "NDAKADN";

    static pf::Ref<DuzurazStorage> sharedInstance();

    pf::Value data();
    // None for no account, NO_DEVICE_ACCOUNT or an account that is not one of the device's.
    std::optional<pf::Value> getData(const std::optional<std::string>& account);
    size_t length(const std::optional<std::string>& account);
    pf::Value getItemKey(const std::optional<std::string>& account, const std::string& key);
    // The stores are sent after each of these, also when the account is not a known one.
    void setItemKeyValue(const std::optional<std::string>& account, const std::string& key, const pf::Value& value);
    void removeItemKey(const std::optional<std::string>& account, const std::string& key);
    void clear(const std::optional<std::string>& account);
    void clearAll();

    // Only "data" with JSON text of a map counts; anything else keeps the stores.
    bool updatePropertyValue(const std::string& property, const pf::Value& value) override;

private:
    // Runs `change` on the account's item map under the mirror's lock when the account is known,
    // then sends the stores.
    template <typename Change>
    void changeItems(const std::optional<std::string>& account, Change change);
    void sendStores(const pf::Value& stores);
};
