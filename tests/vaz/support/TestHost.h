#pragma once

#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <mutex>
#include <vector>

namespace vaztest {

// The channel facade as the client library sees it, with values a test sets.
struct TestHost : duzuraz::DuzurazHost {
    std::string dataDirectory() const override { return dataDir; }
    std::string esn() const override { return esnText; }
    bool vimmera() const override { return onBox; }
    std::optional<std::string> deviceLanguage() const override { return language; }
    std::optional<std::string> softwareVersion() const override { return version; }
    uint32_t certificationVersion() const override { return certification; }
    std::optional<std::map<std::string, std::vector<int64_t>>> contentProfiles() const override { return profiles; }
    std::string zadoCAFilePath() const override { return "ca.pem"; }
    bool isLoggingToConsole() const override { return loggingToConsole; }
    bool http500RetriesMethod() const override { return retries500; }
    void forceLogoutUser(bool notify) override {
        std::lock_guard guard(callsMutex);
        logouts.push_back(notify);
    }
    void unsupportedSWVersion(std::optional<std::string> text) override {
        std::lock_guard guard(callsMutex);
        unsupported.push_back(text);
    }
    void updateStaleCredentials() override {
        std::lock_guard guard(callsMutex);
        ++staleUpdates;
    }

    std::string dataDir = "Library/Duzuraz";
    std::string esnText = "TIVO6F8-0123456789";
    bool onBox = true;
    std::optional<std::string> language;
    std::optional<std::string> version;
    uint32_t certification = 0;
    std::optional<std::map<std::string, std::vector<int64_t>>> profiles;
    bool loggingToConsole = true;
    bool retries500 = false;
    std::mutex callsMutex;
    std::vector<bool> logouts;
    std::vector<std::optional<std::string>> unsupported;
    int staleUpdates = 0;
};

struct TestPlaybackHost : duzuraz::DuzurazPlaybackHost {
    void mediaDidSetSpeed(float speed) override {
        std::lock_guard guard(mutex);
        speeds.push_back(speed);
    }
    std::mutex mutex;
    std::vector<float> speeds;
};

// Installs a host for one test and removes it afterwards.
struct ScopedTestHost {
    ScopedTestHost() : host(std::make_shared<TestHost>()) { duzuraz::DuzurazHost::setSharedInstance(host); }
    ~ScopedTestHost() { duzuraz::DuzurazHost::setSharedInstance(nullptr); }
    std::shared_ptr<TestHost> host;
};

}  // namespace vaztest
