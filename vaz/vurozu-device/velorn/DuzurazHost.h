#pragma once

#include "platform/base/Value.h"
#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {
class IMediaControl;
}

namespace duzuraz {

// The directory of the library's files below the host's data directory, and the profile types of
// `contentProfiles`.
inline constexpr const char* kDuzurazVazDirectory = "var/vaz";
inline constexpr const char* kContentProfileTypeVideo = "video";
inline constexpr const char* kContentProfileTypeAudio = "audio";

// What the client library asks of the channel facade that hosts it. The facade lives above this
// library, so it implements this interface and installs itself; without a host the library uses
// its defaults.
class DuzurazHost {
public:
    virtual ~DuzurazHost() = default;

    // The root of the library's files (resolved under the box root).
    virtual std::string dataDirectory() const = 0;
    virtual std::string esn() const = 0;
    // True when running on the box rather than a handheld.
    virtual bool vimmera() const = 0;
    virtual std::optional<std::string> deviceLanguage() const = 0;
    virtual std::optional<std::string> softwareVersion() const = 0;
    virtual uint32_t certificationVersion() const = 0;
    // Profile type ("video", "audio") to content-profile codes; none when the facade has none.
    virtual std::optional<std::map<std::string, std::vector<int64_t>>> contentProfiles() const = 0;
    virtual std::string zadoCAFilePath() const = 0;
    // Whether console log lines are wanted.
    virtual bool isLoggingToConsole() const = 0;
    // Whether an HTTP 500 from the service is retried after the back-off.
    virtual bool http500RetriesMethod() const { return false; }
    // The service dropped the box's authentication; the facade signs the user out.
    virtual void forceLogoutUser(bool notify) {}
    // The service refuses this software version; the text is for the user, when there is one.
    virtual void unsupportedSWVersion(std::optional<std::string> userText) {}
    virtual void updateStaleCredentials() {}
    // The device's authentication was dropped: the web cookies of the account go with it.
    virtual void deleteAllCookies() {}
    // Whether authorized titles (their manifests and headers) are kept for a later playback.
    virtual bool contentHeaderCacheEnabled() const { return true; }
    // How long a kept manifest stays usable, at most.
    virtual int manifestExpirationInSeconds() const { return 7200; }
    // How many titles are kept.
    virtual int headerDownloaderCacheSize() const { return 5; }
    // The header downloads of one title, CDN selection included, in whole seconds.
    virtual int prefetchTimeoutInSeconds() const { return 60; }
    // A CDN request's time-out, and the longer one for a CDN measured slow.
    virtual int connectTimeoutMS() const { return 6000; }
    virtual int connectTimeoutSlowMS() const { return 16000; }
    virtual int connectRetries() const { return 3; }
    // Whether playlist target durations round to nearest (else up).
    virtual bool roundForTargetDuration() const { return true; }
    // Whether stalls are reported while playing (not only at the start).
    virtual bool stallNotificationIntrplay() const { return false; }

    // What the bridge asks of the facade. The ZADO URL defaults to the library's own.
    virtual std::string zadoServerUrl() const;
    virtual std::optional<std::string> userAgentApplicationVersion() const { return std::nullopt; }
    virtual void setUserAccountPreferredLanguages(std::vector<std::string> languages) {}
    // 0 not started or shut down, 1 starting, 2 started, 3 stopping.
    virtual int runtimeState() const { return 2; }
    // Keeps pings apart from one another and from the facade's stop of the library, which takes
    // the same lock. True when it was free.
    virtual bool tryLockPing() { return mPingLock.try_lock(); }
    virtual void unlockPing() { mPingLock.unlock(); }
    // A pending e-mail sign-in ends as failed.
    virtual void postLoginFailure() {}
    // The bridge has started: the facade attaches its one event connection (the bridge syncs its
    // objects through it at once, on this thread).
    virtual void objectsync() {}
    // One response or event of the bridge, as JSON text, on the bridge's thread.
    virtual void writeResponse(std::string json) {}
    // The bridge is shutting down: the facade detaches its connection.
    virtual void cleanup() {}
    // DZErr_OK for the right PIN, DZErr_Bad for a wrong one (also while locked out after too many).
    virtual DZErrors checkParentalControlPIN(const std::string& pin);

    static std::shared_ptr<DuzurazHost> sharedInstance();
    static void setSharedInstance(std::shared_ptr<DuzurazHost> host);

private:
    std::mutex mPingLock;
};

// The facade's playback manager, told of speed changes by the handheld playback device.
class DuzurazPlaybackHost {
public:
    virtual ~DuzurazPlaybackHost() = default;
    virtual void mediaDidSetSpeed(float speed) = 0;
    // A title was authorized for playback; CDN selection for it starts next.
    virtual void mediaDidAuthorize() {}
    virtual void mediaWillCdnSelect() {}
    // The open of a title: before its authorization, and around the building of its playlists.
    virtual void mediaWillAuthorize() {}
    virtual void mediaWillBuildPlaylists() {}
    virtual void mediaDidBuildPlaylists() {}
    // The bookmark (whole seconds) kept at `url`; -1 when there is none.
    virtual int64_t fetchBookmark(const std::string& url) { return -1; }
    // The network the title is opened over, as the facade described it (a dictionary).
    virtual void networkSelection(const pf::Value& network) {}
    // The player's observed bitrate, bits a second; 0 while unknown.
    virtual double observedBitrate() { return 0.0; }
    // The media control of the current playback; none while nothing plays.
    virtual std::shared_ptr<mediacontrol::IMediaControl> mediaControl() { return nullptr; }
    // What the bridge's media object tells of an open and a close: an open that failed with a
    // DZErrors code, a close refused because another one still runs, a close that finished.
    virtual void postMediaOpenFailure(int32_t code) {}
    virtual void postMediaCloseFailure() {}
    virtual void mediaDidClose() {}
    // The playlist the player asks for by its "dzhls" path (with "?" and the query when it has
    // one), as UTF-8 bytes; none when the path names no playlist of the playback. Called on the
    // URL loading's threads.
    virtual std::optional<std::string> playlistForRequestedM3u8(const std::string& path) { return std::nullopt; }
    // The player has just loaded the playlist at that path.
    virtual void selectedPlaylist(const std::string& path) {}

    static std::shared_ptr<DuzurazPlaybackHost> sharedInstance();
    static void setSharedInstance(std::shared_ptr<DuzurazPlaybackHost> manager);
};

}  // namespace duzuraz
