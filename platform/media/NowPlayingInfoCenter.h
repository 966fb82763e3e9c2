#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

// Keys of the now-playing dictionary. Numbers are doubles unless said; times in seconds.
inline constexpr const char* kNowPlayingInfoTitle = "NowPlayingInfoTitle";
inline constexpr const char* kNowPlayingInfoArtist = "NowPlayingInfoArtist";
inline constexpr const char* kNowPlayingInfoAlbum = "NowPlayingInfoAlbum";
inline constexpr const char* kNowPlayingInfoDuration = "NowPlayingInfoDuration";
inline constexpr const char* kNowPlayingInfoElapsedTime = "NowPlayingInfoElapsedTime";
inline constexpr const char* kNowPlayingInfoStartTime = "NowPlayingInfoStartTime";    // a date
inline constexpr const char* kNowPlayingInfoTimestamp = "NowPlayingInfoTimestamp";    // a date
inline constexpr const char* kNowPlayingInfoPlaybackRate = "NowPlayingInfoPlaybackRate";
inline constexpr const char* kNowPlayingInfoTrackNumber = "NowPlayingInfoTrackNumber";  // integer
inline constexpr const char* kNowPlayingInfoTrackCount = "NowPlayingInfoTrackCount";    // integer
inline constexpr const char* kNowPlayingInfoArtworkData = "NowPlayingInfoArtworkData";  // data
inline constexpr const char* kNowPlayingInfoArtworkMIMEType = "NowPlayingInfoArtworkMIMEType";
inline constexpr const char* kNowPlayingInfoShuffleMode = "NowPlayingInfoShuffleMode";  // 1 off, 3 on
inline constexpr const char* kNowPlayingInfoRepeatMode = "NowPlayingInfoRepeatMode";    // 1 none, 2 one, 3 all
// The store's identifier of the item playing (a string); kept in process, not on the bus.
inline constexpr const char* kNowPlayingInfoStoreIdentifier = "NowPlayingInfoStoreIdentifier";
// The item is a live stream without an end (a boolean); kept in process, not on the bus.
inline constexpr const char* kNowPlayingInfoIsAlwaysLive = "NowPlayingInfoIsAlwaysLive";

// Posted (the centre as sender) on the notification centre after each change of the dictionary,
// on the thread that changed it.
inline constexpr const char* kNowPlayingInfoDidChangeNotification = "NowPlayingInfoDidChangeNotification";

// Merge policies of setNowPlayingInfo.
inline constexpr int kNowPlayingInfoMergePolicyMerge = 0;
inline constexpr int kNowPlayingInfoMergePolicyReplace = 1;

// Remote commands.
enum NowPlayingCommand : int {
    kNowPlayingCommandPlay = 0,
    kNowPlayingCommandPause = 1,
    kNowPlayingCommandTogglePlayPause = 2,
    kNowPlayingCommandStop = 3,
    kNowPlayingCommandNextTrack = 4,
    kNowPlayingCommandPreviousTrack = 5,
    kNowPlayingCommandBeginFastForward = 8,
    kNowPlayingCommandEndFastForward = 9,
    kNowPlayingCommandBeginRewind = 10,
    kNowPlayingCommandEndRewind = 11,
};

// What the box publishes as playing, for the other devices and programs of the user's session:
// the merged dictionary is kept in process and shown on the session bus as an MPRIS player
// ("org.mpris.MediaPlayer2.vimmera"); the bus's method calls come back as remote commands.
// Only the keys above go on the bus. The bus is served on a thread of its own; without a
// session bus the centre logs one line and only keeps the dictionary. Any thread.
class NowPlayingInfoCenter final : public Object {
public:
    // Gets the command number, answers a status list ([0] for done). Called on the bus thread.
    using CommandHandler = std::function<Value(int command)>;

    static Ref<NowPlayingInfoCenter> defaultCenter();
    // Tests: a centre of their own (the previous one stops serving the bus).
    static void setDefaultCenter(Ref<NowPlayingInfoCenter> center);

    // `busAddress` empty: the session bus of the environment.
    explicit NowPlayingInfoCenter(std::string busAddress = {});

    void setNowPlayingInfo(const Value& info, int mergePolicy);
    Value nowPlayingInfo() const;
    // Takes the bus name while YES; the bus is reached only from then on.
    void setCanBeNowPlayingApplication(bool can);
    // The program's bundle identifier once it may be the now-playing application, else none.
    std::optional<std::string> nowPlayingApplicationBundleIdentifier() const;
    void setCommandHandler(CommandHandler handler);

    // Runs the handler as a bus call would (no peer check); an empty list without a handler.
    Value performCommand(int command);

    // Blocks until the bus thread has finished its set-up; whether the name is ours.
    bool waitUntilPublishedForTesting(double seconds);

private:
    ~NowPlayingInfoCenter() override;

    struct Bus;
    const std::string _busAddress;
    mutable std::mutex _lock;
    Value _info = Value::dictionary();
    double _stampUptime = NAN;  // the uptime of the info's timestamp, NaN without one
    bool _canBeNowPlaying = false;
    CommandHandler _handler;
    std::unique_ptr<Bus> _bus;
};

}  // namespace pf
