#pragma once

#include "vaz/app/velorn/VelornEventConnection.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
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
    std::string zadoCAFilePath() const override { return caPath; }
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
    void deleteAllCookies() override {
        std::lock_guard guard(callsMutex);
        ++cookieDeletions;
    }
    std::string zadoServerUrl() const override { return zadoUrl ? *zadoUrl : DuzurazHost::zadoServerUrl(); }
    std::optional<std::string> userAgentApplicationVersion() const override { return applicationVersion; }
    void setUserAccountPreferredLanguages(std::vector<std::string> languages) override {
        std::lock_guard guard(callsMutex);
        preferredLanguages.push_back(std::move(languages));
    }
    int runtimeState() const override { return state; }
    bool tryLockPing() override {
        const bool taken = DuzurazHost::tryLockPing();
        std::lock_guard guard(callsMutex);
        ++(taken ? pingLocks : pingLockRefusals);
        responsesChanged.notify_all();
        return taken;
    }
    void unlockPing() override {
        DuzurazHost::unlockPing();
        std::lock_guard guard(callsMutex);
        ++pingUnlocks;
        responsesChanged.notify_all();
    }
    // Waits (the limit only stops a broken test) until `done` holds, under the calls' mutex.
    template <typename Condition>
    bool waitUntil(Condition done) {
        std::unique_lock guard(callsMutex);
        return responsesChanged.wait_for(guard, std::chrono::seconds(20), done);
    }
    void postLoginFailure() override {
        std::lock_guard guard(callsMutex);
        ++loginFailures;
    }
    // The facade's connection, as the facade keeps it.
    void objectsync() override { facadeConnection.attach(); }
    void cleanup() override { facadeConnection.detach(); }
    void writeResponse(std::string json) override {
        std::lock_guard guard(callsMutex);
        responses.push_back(std::move(json));
        responsesChanged.notify_all();
    }
    duzuraz::DZErrors checkParentalControlPIN(const std::string& pin) override {
        if (!pinResult) return DuzurazHost::checkParentalControlPIN(pin);
        std::lock_guard guard(callsMutex);
        pins.push_back(pin);
        return *pinResult;
    }
    // The JSON texts the bridge wrote so far.
    std::vector<std::string> writtenResponses() {
        std::lock_guard guard(callsMutex);
        return responses;
    }

    bool contentHeaderCacheEnabled() const override { return headerCache; }
    int manifestExpirationInSeconds() const override { return manifestSeconds; }
    int headerDownloaderCacheSize() const override { return cacheSize; }
    int prefetchTimeoutInSeconds() const override { return prefetchSeconds; }
    int connectTimeoutMS() const override { return connectMs; }
    int connectTimeoutSlowMS() const override { return connectSlowMs; }
    int connectRetries() const override { return retries; }
    bool roundForTargetDuration() const override { return roundToNearest; }
    bool stallNotificationIntrplay() const override { return stallIntrplay; }

    std::string dataDir = "Library/Duzuraz";
    std::string caPath = "ca.pem";
    std::optional<std::string> zadoUrl;
    std::optional<std::string> applicationVersion;
    int state = 2;
    std::optional<duzuraz::DZErrors> pinResult;
    std::vector<std::vector<std::string>> preferredLanguages;
    int loginFailures = 0;
    int pingLocks = 0;
    int pingLockRefusals = 0;
    int pingUnlocks = 0;
    std::vector<std::string> responses;
    duzuraz::zud::VelornFacadeConnectionSlot facadeConnection;
    std::condition_variable responsesChanged;
    std::vector<std::string> pins;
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
    int cookieDeletions = 0;
    bool headerCache = true;
    int manifestSeconds = 7200;
    int cacheSize = 5;
    int prefetchSeconds = 60;
    int connectMs = 6000;
    int connectSlowMs = 16000;
    int retries = 3;
    bool roundToNearest = true;
    bool stallIntrplay = false;
};

struct TestPlaybackHost : duzuraz::DuzurazPlaybackHost {
    void mediaDidSetSpeed(float speed) override {
        std::lock_guard guard(mutex);
        speeds.push_back(speed);
    }
    void mediaDidAuthorize() override { tell("mediaDidAuthorize"); }
    void mediaWillCdnSelect() override { tell("mediaWillCdnSelect"); }
    void mediaWillAuthorize() override { tell("mediaWillAuthorize"); }
    void mediaWillBuildPlaylists() override { tell("mediaWillBuildPlaylists"); }
    void mediaDidBuildPlaylists() override { tell("mediaDidBuildPlaylists"); }
    int64_t fetchBookmark(const std::string& url) override {
        std::lock_guard guard(mutex);
        bookmarkUrls.push_back(url);
        return bookmark;
    }
    void networkSelection(const pf::Value& network) override {
        std::lock_guard guard(mutex);
        networks.push_back(network);
    }
    double observedBitrate() override { return bitrate; }
    void postMediaOpenFailure(int32_t code) override {
        std::lock_guard guard(mutex);
        openFailures.push_back(code);
        changed.notify_all();
    }
    void postMediaCloseFailure() override {
        std::lock_guard guard(mutex);
        ++closeFailures;
        changed.notify_all();
    }
    void mediaDidClose() override {
        std::lock_guard guard(mutex);
        ++closes;
        told.push_back("mediaDidClose");
        changed.notify_all();
    }
    std::optional<std::string> playlistForRequestedM3u8(const std::string& path) override {
        std::lock_guard guard(mutex);
        askedPlaylists.push_back(path);
        auto found = playlists.find(path);
        if (found == playlists.end()) return std::nullopt;
        return found->second;
    }
    void selectedPlaylist(const std::string& path) override {
        std::lock_guard guard(mutex);
        selectedPlaylists.push_back(path);
    }
    void tell(const std::string& what) {
        std::lock_guard guard(mutex);
        told.push_back(what);
        changed.notify_all();
    }
    // Waits (the limit only stops a broken test) until `done` holds, under the mutex.
    template <typename Condition>
    bool waitUntil(Condition done) {
        std::unique_lock guard(mutex);
        return changed.wait_for(guard, std::chrono::seconds(20), done);
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> openFailures;
    int closeFailures = 0;
    int closes = 0;
    // The playlists served, by request path; the paths asked for and reported loaded, in order.
    std::map<std::string, std::string> playlists;
    std::vector<std::string> askedPlaylists;
    std::vector<std::string> selectedPlaylists;
    std::vector<float> speeds;
    // The authorization and open notices, in order.
    std::vector<std::string> told;
    std::vector<std::string> bookmarkUrls;
    std::vector<pf::Value> networks;
    int64_t bookmark = -1;
    double bitrate = 0.0;
};

// Installs a host for one test and removes it afterwards.
struct ScopedTestHost {
    ScopedTestHost() : host(std::make_shared<TestHost>()) { duzuraz::DuzurazHost::setSharedInstance(host); }
    ~ScopedTestHost() { duzuraz::DuzurazHost::setSharedInstance(nullptr); }
    std::shared_ptr<TestHost> host;
};

}  // namespace vaztest
