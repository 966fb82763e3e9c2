#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::ase {
class Manifest;
}

namespace duzuraz::zado {

class IZadoHandler;

// Authorizes titles for playback or prefetch and hands out what the service answered, by title.
class IAuthorizationManager {
public:
    using Profiles = std::vector<ContentProfile>;

    virtual ~IAuthorizationManager() = default;
    virtual DZErrors authorize(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId, uint32_t trackId,
                               const Profiles& video, const Profiles& audio, const Profiles& timedText,
                               const std::shared_ptr<IZadoHandler>& handler, bool prefetch) = 0;
    // Authorizes the title in playback again, for a transaction the service answered with
    // reauthorization.
    virtual DZErrors reauthorize(const std::shared_ptr<IZadoHandler>& handler, int32_t& retryCount) = 0;
    // Forgets the authorizations held, when the device stops being registered.
    virtual void clear() = 0;
    // The service's last error code for the title; 0 when there was none.
    virtual uint32_t zadoerr(uint32_t movieId) = 0;
    virtual uint32_t getMovieId() = 0;
    virtual uint32_t getTrackId(uint32_t movieId) = 0;
    // Never null: an empty list for a title without a kept answer.
    virtual SharedList<CdnEntity> getCdns(uint32_t movieId) = 0;
    virtual SharedList<VideoTrackEntity> getVideoTracks(uint32_t movieId) = 0;
    virtual SharedList<AudioGroupEntity> getAudioGroups(uint32_t movieId) = 0;
    virtual SharedList<TimedTextTrackEntity> getTimedTextTracks(uint32_t movieId) = 0;
    virtual SharedList<DefaultTrackCombinationEntity> getDefaultTrackCombinations(uint32_t movieId) = 0;
    virtual SharedList<TrickPlayEntity> getBifs(uint32_t movieId) = 0;
};

}  // namespace duzuraz::zado
