#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace duzuraz::device {

// The device system: who the device is, where the library's small state is kept, and the
// device's change events.
class ISystem {
public:
    using Map = std::map<std::string, std::string>;

    class EventDispatcher {
    public:
        virtual ~EventDispatcher() = default;
        virtual void capabilityChanged() = 0;
        virtual void videoOutputResolutionChanged() = 0;
        virtual void screensaverStateChanged() = 0;
        virtual void languageChanged() = 0;
        virtual void parentalControlRatingChanged() = 0;
        virtual void notifyParentalControlAuthResult(bool success) = 0;
        virtual void commandReceived(const std::string& command) = 0;
    };

    // What the application is doing, passed on to the platform. The first three say where it
    // stands on screen; the playback engine passes the state of its playback.
    enum ApplicationState : int32_t {
        Foreground = 0,
        Background = 1,
        Suspended = 2,
        PlaybackIdle = 0,      // nothing open, or a close has finished
        PlaybackOpening = 1,
        PlaybackClosing = 2,
        PlaybackStarting = 3,  // starting, or held for buffering
        PlaybackPlaying = 4,   // at normal speed
        PlaybackPaused = 5,
        PlaybackStopped = 6,
    };

    struct Capability {
        bool hasPointer = false;
        bool hasKeyboard = false;
        bool hasOnScreenKeyboard = true;
        bool supportVideoSeamlessSwitch = true;
        bool supportMarkupInSubtitleText = true;
        bool supportVideoOverGraphics = false;
        bool supportUiSoundEffect = true;
        bool supportRemoteControlRumbleEffect = false;
        uint32_t subtitleNotificationLatency = 500;
        uint32_t tcpReceiveBufferSize = 131072;  // the socket receive buffer size of a download
        bool supportVideoZOrder = false;          // whether the video plane may be put in front
        std::vector<int32_t> videoProfiles;
        std::vector<int32_t> audioProfiles;
        std::vector<int32_t> subtitleProfiles;
        int32_t minimumSrcVideoFrameWidth = 0;
        int32_t maximumSrcVideoFrameWidth = 1920;
        int32_t minimumSrcVideoFrameHeight = 0;
        int32_t maximumSrcVideoFrameHeight = 1080;
        float maximumHorizontalDownscalingRatio = 100.0f;
        float maximumVerticalDownscalingRatio = 100.0f;
        int32_t videoWindowHorizontalAlignment = 1;
        int32_t videoWindowVerticalAlignment = 1;
    };

    virtual ~ISystem() = default;
    virtual void init(std::shared_ptr<EventDispatcher> dispatcher) = 0;
    virtual void shutdown() = 0;
    virtual bool isSubtitleSupported(const std::string& a, const std::string& b, const std::string& c) = 0;
    virtual bool isScreensaverOn() = 0;
    virtual void store(const Map& entries) = 0;
    virtual void storeEncrypted(const Map& entries) = 0;
    virtual Map load() = 0;
    virtual Map loadEncrypted() = 0;
    virtual void setRegistered(bool registered) = 0;
    virtual std::string getEsn() = 0;
    virtual bool getDeviceModel(std::string& model) = 0;
    virtual std::string getLanguage() = 0;
    virtual Capability getCapability() = 0;
    virtual uint32_t getCertificationVersion() = 0;
    virtual std::string getSoftwareVersion() = 0;
    virtual time_t getDrmTime() = 0;
    virtual uint32_t getAuthenticationType() = 0;
    virtual int32_t getParentalControlOverrideType() = 0;
    virtual bool getVideoOutputResolution(uint32_t& width, uint32_t& height) = 0;
    virtual void notifyApplicationState(ApplicationState state) = 0;
    virtual DZErrors getParentalControlRating(uint32_t& rating) = 0;
    virtual DZErrors showParentalControlAuthDialog(uint32_t rating) = 0;
    virtual DZErrors checkParentalControlPIN(const std::string& pin) = 0;
};

}  // namespace duzuraz::device
