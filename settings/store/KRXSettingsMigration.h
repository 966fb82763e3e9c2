#pragma once

#include <string>

// A client of settings migration: told once at start-up which release wrote the settings last.
class KRXSettingsMigration {
public:
    virtual ~KRXSettingsMigration() = default;
    virtual void migrateFromTo(const std::string& fromVersion, const std::string& toVersion) = 0;
};
