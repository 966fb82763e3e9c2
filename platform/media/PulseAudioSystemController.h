#pragma once

#include "platform/media/SystemAudioController.h"

#include <memory>

namespace pf {

// The system volume as the sound server keeps it: the "MediaPlayback" volume is the default
// sink's mean channel volume (1 at the server's normal volume, above it read as 1), the mute of
// the playing category is the sink's mute, and the route has volume control while a default
// sink exists. Other categories stay in memory as in the base class. The connection also tells
// the audio session whether the sink takes AC-3 ("ac3-iec61937") and its latency; when the
// server goes away it posts the media-services reset on the main thread and connects again.
// The outputs are the server's sinks; moving the output makes a sink the default and moves the
// playing streams there. Every call waits at most 2 s for the server. Any thread.
class PulseAudioSystemController final : public SystemAudioController {
public:
    // `server` empty: the server of the environment (PULSE_SERVER, else the user's).
    explicit PulseAudioSystemController(std::string server = {});

    float volumeForCategory(const std::string& category) override;
    void changeVolumeByForCategory(float delta, const std::string& category) override;
    void setVolumeForCategory(float volume, const std::string& category) override;
    bool isActiveCategoryMuted() override;
    void setActiveCategoryMuted(bool muted) override;
    bool currentRouteHasVolumeControl() override;
    std::optional<bool> outputAcceptsAC3() override;
    std::optional<double> outputLatency() override;
    std::optional<std::vector<AudioSink>> sinks() override;
    std::string defaultSinkName() override;
    bool routeOutputToSink(const std::string& name) override;
    void setSinksChangedHandler(std::function<void()> handler) override;

    // Whether the connection to the server is up.
    bool isConnected();

private:
    ~PulseAudioSystemController() override;

    struct Connection;
    std::unique_ptr<Connection> _connection;
};

}  // namespace pf
