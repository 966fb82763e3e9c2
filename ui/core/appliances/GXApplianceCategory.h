#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// One category of an appliance (a row of its menu), its values kept in one dictionary.
class GXApplianceCategory final : public pf::Object {
public:
    using Action = std::function<void()>;

    static pf::Ref<GXApplianceCategory> categoryWithNameIdentifierPreferredOrder(
        std::optional<std::string> name, std::optional<std::string> identifier, float preferredOrder);
    // A category whose dictionary is a copy of `description` (keys "name", "identifier" …).
    static pf::Ref<GXApplianceCategory> categoryWithDescription(const pf::Value& description);

    GXApplianceCategory() = default;

    const pf::Value& info() const { return _info; }
    void setInfo(pf::Value info) { _info = info.isDictionary() ? std::move(info) : pf::Value::dictionary(); }
    // The category descriptor the category was made from; null when none.
    const pf::Value& storeDescription() const { return _storeDescription; }
    void setStoreDescription(pf::Value description) { _storeDescription = std::move(description); }

    // The descriptor's "title" when it has one, else the name. Null removes.
    std::optional<std::string> name() const;
    void setName(std::optional<std::string> name);
    std::optional<std::string> identifier() const;
    void setIdentifier(std::optional<std::string> identifier);
    float preferredOrder() const;
    void setPreferredOrder(float order);
    bool isDefaultCategory() const;
    void setIsDefaultCategory(bool isDefault);
    const Action& action() const { return _action; }
    void setAction(Action action) { _action = std::move(action); }
    bool isStoreCategory() const;
    void setIsStoreCategory(bool value);
    bool followsStoreCategory() const;
    void setFollowsStoreCategory(bool value);
    bool isStoreDependent() const;
    void setIsStoreDependent(bool value);
    bool shouldDisplayOnStartup() const;
    void setShouldDisplayOnStartup(bool value);

    // The text-entry history setters ignore a missing value.
    std::optional<std::string> textEntryHistoryStorageClient() const;
    void setTextEntryHistoryStorageClient(std::optional<std::string> client);
    std::optional<std::string> textEntryHistoryStorageBehavior() const;
    void setTextEntryHistoryStorageBehavior(std::optional<std::string> behavior);
    std::optional<std::vector<std::string>> textEntryHistoryDisplayClients() const;
    void setTextEntryHistoryDisplayClients(std::optional<std::vector<std::string>> clients);
    std::optional<std::vector<std::string>> textEntryHistoryDisplayBehaviors() const;
    void setTextEntryHistoryDisplayBehaviors(std::optional<std::vector<std::string>> behaviors);

    std::string description() const override;

private:
    ~GXApplianceCategory() override = default;

    std::optional<std::string> stringForKey(const char* key) const;
    void setStringForKey(std::optional<std::string> value, const char* key);
    std::optional<std::vector<std::string>> stringsForKey(const char* key) const;
    void setStringsForKey(std::optional<std::vector<std::string>> values, const char* key);

    pf::Value _info = pf::Value::dictionary();
    pf::Value _storeDescription;
    Action _action;
};
