#pragma once

#include "platform/base/Object.h"
#include "settings/store/KRXSettingsMigration.h"

// Moves the cache file an older release kept beside the settings into the store folder.
class KRXKeyValueStoreMigrator final : public pf::Object, public KRXSettingsMigration {
public:
    static constexpr const char* kLegacyFileName = "LMRSKeyStoreCache.db";

    void migrateFromTo(const std::string& fromVersion, const std::string& toVersion) override;

private:
    ~KRXKeyValueStoreMigrator() override = default;
};
