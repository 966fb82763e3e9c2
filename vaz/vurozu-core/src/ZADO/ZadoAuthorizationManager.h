#pragma once

#include "vaz/vurozu-core/src/ZADO/IAuthorizationManager.h"

namespace duzuraz::zado {

// The authorizations of the device. It keeps nothing itself: what outlives a call lives in media
// control's header-download cache. The library installs it in ZadoRegistry for as long as it lives.
class ZadoAuthorizationManager : public IAuthorizationManager {
public:
    ZadoAuthorizationManager() = default;
    ZadoAuthorizationManager(const ZadoAuthorizationManager&) = delete;
    ZadoAuthorizationManager& operator=(const ZadoAuthorizationManager&) = delete;

    DZErrors authorize(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId, uint32_t trackId,
                       const Profiles& video, const Profiles& audio, const Profiles& timedText,
                       const std::shared_ptr<IZadoHandler>& handler, bool prefetch) override;
    DZErrors reauthorize(const std::shared_ptr<IZadoHandler>& handler, int32_t& retryCount) override;
    void clear() override {}
    uint32_t zadoerr(uint32_t movieId) override;
    uint32_t getMovieId() override;
    uint32_t getTrackId(uint32_t movieId) override;
    SharedList<CdnEntity> getCdns(uint32_t movieId) override;
    SharedList<VideoTrackEntity> getVideoTracks(uint32_t movieId) override;
    SharedList<AudioGroupEntity> getAudioGroups(uint32_t movieId) override;
    SharedList<TimedTextTrackEntity> getTimedTextTracks(uint32_t movieId) override;
    SharedList<DefaultTrackCombinationEntity> getDefaultTrackCombinations(uint32_t movieId) override;
    SharedList<TrickPlayEntity> getBifs(uint32_t movieId) override;

    // Fills the transaction's reauthorization action with whichever manager is registered when
    // it runs, and empties it again; the other actions stay.
    static void installReauthorization();
    static void removeReauthorization();

private:
    DZErrors authorizeForPrefetch(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId, uint32_t trackId,
                                  const Profiles& video, const Profiles& audio, const Profiles& timedText,
                                  const std::shared_ptr<IZadoHandler>& handler);
    DZErrors authorizeForPlayback(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId, uint32_t trackId,
                                  const Profiles& video, const Profiles& audio, const Profiles& timedText,
                                  const std::shared_ptr<IZadoHandler>& handler);
    DZErrors authorizeInternal(std::shared_ptr<ase::Manifest>& manifest, uint32_t movieId, uint32_t trackId,
                               const Profiles& video, const Profiles& audio, const Profiles& timedText,
                               const std::shared_ptr<IZadoHandler>& handler);
};

}  // namespace duzuraz::zado
