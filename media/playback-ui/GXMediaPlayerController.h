#pragma once

#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "ui/core/controllers/GXController.h"

#include <functional>
#include <optional>
#include <vector>

class GXMediaPlayer;
class GXPlayerDelegate;
namespace pf {
class Error;
}

// Posted by the playback screen, object: the screen.
inline constexpr const char* kGXMediaPlayerControllerReceivedUserEvent = "kGXMediaPlayerControllerReceivedUserEvent";
inline constexpr const char* GXMediaPlayerControllerWasPopped = "GXMediaPlayerControllerWasPopped";
inline constexpr const char* GXMediaPlayerControllerWasPushed = "GXMediaPlayerControllerWasPushed";

// The full-screen playback screen of a player, as the player manager drives it. The playback
// screen registers the factory that makes the real one; until then none is made.
class GXMediaPlayerController : public GXController {
public:
    using Factory = std::function<pf::Ref<GXMediaPlayerController>(const pf::Ref<GXMediaPlayer>& player)>;

    static pf::Ref<GXMediaPlayerController> controllerForPlayer(const pf::Ref<GXMediaPlayer>& player);
    static void setFactory(Factory factory);

    virtual pf::Ref<GXMediaPlayer> player() const = 0;
    virtual void clearPlayer() = 0;
    virtual bool alwaysStopPlaybackWhenPopped() const = 0;
    virtual bool isErrorPresented() const = 0;
    virtual void stopWithError(const pf::Ref<pf::Error>& error) = 0;
    virtual bool shouldShowTrackPopup() const = 0;
    virtual bool showingPlayerContent() const = 0;
    virtual bool presentationCanBeScreenSaver() const = 0;
    virtual void setTransportControlDisabled(bool disabled) = 0;
    virtual void setJavascriptOverlay(std::optional<std::vector<pf::Ref<GXControl>>> overlay) = 0;

    // The presentation options, one setter each.
    virtual void setStartDateIsEstimate(std::optional<pf::Date> date, bool isEstimate) = 0;
    virtual void setRepeatMode(int32_t mode) = 0;
    virtual void setResumeMenuDisabled(bool disabled) = 0;
    virtual void setParentalControlsDisabled(bool disabled) = 0;
    virtual void setAlwaysStopPlaybackWhenPopped(bool stop) = 0;
    virtual void setPlayerDelegate(pf::IRef<GXPlayerDelegate> delegate) = 0;
    virtual void setStartPosition(float position) = 0;
    virtual void setStartTime(double seconds) = 0;
    virtual void setFailedURLDelegate(pf::Ref<pf::Object> delegate) = 0;
    virtual void setForwardPlaybackEndTime(double seconds) = 0;
    virtual void setReversePlaybackEndTime(double seconds) = 0;
    virtual void setShouldBeginPlaybackImmediately(bool begin) = 0;
    virtual void setOfferMetadata(pf::Value metadata) = 0;
    virtual void setIgnoreParentalControlSettings(bool ignore) = 0;
    virtual void setMuted(bool muted) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setRelatedPlaybackViewController(pf::Ref<GXController> controller) = 0;

protected:
    GXMediaPlayerController() = default;
    ~GXMediaPlayerController() override = default;
};
