#pragma once

#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::zado {

class IZadoInternal;

using ProfileList = std::vector<ContentProfile>;

// Asks the service for what playing a title takes. The session parameters and the identity are
// read from the system data when the body is written, so every attempt carries the current ones.
class AuthorizationRequest : public ZadoRequest {
public:
    AuthorizationRequest(uint32_t movieId, int32_t trackId, const ProfileList& video, const ProfileList& audio,
                         const ProfileList& timedText);
    ~AuthorizationRequest() override;
    void writeValue(OutputArchive& archive) const override;

    // Never null; the response's status operations tell the outcome.
    std::shared_ptr<class AuthorizationResponse> execute(IZadoInternal& zado);

private:
    class Body;
    std::shared_ptr<Body> mBody;
    uint32_t mMovieId;
};

// The service's answer: CDNs, tracks, trick plays, default combinations and the title's ticket.
// After an answer that is no success every list is empty and the movie id is 0.
class AuthorizationResponse : public ZadoResponse {
public:
    AuthorizationResponse();
    ~AuthorizationResponse() override;
    // Keeps the ticket of a success that was read whole; it never goes to the log.
    int postProcess() override;
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;

    uint32_t getMovieId() const;
    std::shared_ptr<MTicketEntity> getMTicket() const;
    SharedList<CdnEntity> getCdns() const;
    SharedList<TrickPlayEntity> getTrickPlays() const;
    SharedList<VideoTrackEntity> getVideoTracks() const;
    SharedList<AudioGroupEntity> getAudioGroups() const;
    SharedList<TimedTextTrackEntity> getTimedTextTracks() const;
    SharedList<DefaultTrackCombinationEntity> getDefaultTrackCombinations() const;

    class Data;

private:
    std::shared_ptr<Data> mData;
};

}  // namespace duzuraz::zado
