#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <cstdint>

// The facade's handle on the bridge's media object: the playback manager's commands as method
// calls, and the media object's events as listener events under "media". Control-protocol errors
// ("zadoerror") and open failures ("error", "exception") go on to the playback manager through
// DuzurazFacadeServices.
class DuzurazMedia final : public DuzurazVazObject {
public:
    static pf::Ref<DuzurazMedia> sharedInstance();
    DuzurazMedia();

    // Params: the text entries of the map as "key=value" pairs joined by "&", each key and value
    // encoded on its own (the whole text is encoded once more as the argument). The playback type
    // is not sent.
    void openTrackIdParamsPlaybackType(uint32_t movieId, int32_t trackId, const pf::Value& params,
                                       const pf::Value& playbackType = pf::Value());
    void play(int32_t ms);
    // The track is sent only when it is 0 or more.
    void playAudioTrack(int32_t ms, int32_t audioTrack);
    void pause(int32_t ms);
    void unpause(int32_t ms);
    void reposition(int32_t ms);
    void stop(int32_t ms);
    void close();
    void prefetch(const pf::Value& args);

    std::optional<bool> handleEvent(const pf::Value& event) override;
    void addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;
    void removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;

    void handleZadoError(const pf::Value& event);
    void handleMediaError(const pf::Value& event);
    void handleMediaException(const pf::Value& event);

private:
    void invokeWithMs(const std::string& method, int32_t ms);
};
