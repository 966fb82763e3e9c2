#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"

#include <cctype>

namespace duzuraz::zado {

using archiving::PrimitiveEntity;
using archiving::readChild;
using archiving::readList;
using archiving::writeChild;
using archiving::writeList;

namespace {

// Written only: the messages never read a request.
class WriteOnly : public archiving::Entity {
public:
    using Entity::Entity;
    bool readValue(InputArchive&) override { return false; }
};

class SessionParam : public WriteOnly {
public:
    SessionParam() : WriteOnly("sessionparam") {}
    explicit SessionParam(const std::pair<std::string, std::string>& pair) : WriteOnly("sessionparam"), mPair(pair) {}
    void writeValue(OutputArchive& archive) const override {
        writeChild(archive, "name", mPair.first);
        writeChild(archive, "value", mPair.second);
    }

private:
    std::pair<std::string, std::string> mPair;
};

template <typename Profile>
std::vector<Profile> profileRecords(const ProfileList& profiles) {
    std::vector<Profile> records;
    for (ContentProfile profile : profiles) records.emplace_back(util::profileToString(profile));
    return records;
}

class ContentProfiles : public WriteOnly {
public:
    ContentProfiles(const ProfileList& video, const ProfileList& audio, const ProfileList& timedText)
        : WriteOnly("contentprofiles"), mVideo(profileRecords<VideoProfileEntity>(video)),
          mAudio(profileRecords<AudioProfileEntity>(audio)),
          mTimedText(profileRecords<TimedTextProfileEntity>(timedText)) {}
    void writeValue(OutputArchive& archive) const override {
        writeList(archive, "videoprofiles", mVideo);
        writeList(archive, "audioprofiles", mAudio);
        writeList(archive, "timedtextprofiles", mTimedText);
    }

private:
    std::vector<VideoProfileEntity> mVideo;
    std::vector<AudioProfileEntity> mAudio;
    std::vector<TimedTextProfileEntity> mTimedText;
};

// The numbers of an attribute, digits only; anything else gives 0.
uint32_t decimalAttribute(const std::string& text) {
    if (text.empty() || text.size() > 10) return 0;
    uint64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

}  // namespace

class AuthorizationRequest::Body : public WriteOnly {
public:
    Body(uint32_t movieId, int32_t trackId, const ProfileList& video, const ProfileList& audio,
         const ProfileList& timedText)
        : WriteOnly("authorization"), mMovieId(movieId), mTrackId(trackId), mProfiles(video, audio, timedText) {}

    void writeValue(OutputArchive& archive) const override {
        std::vector<std::pair<std::string, std::string>> params;
        std::pair<std::string, std::string> identity;
        if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get()) {
            params = data->playbackSessionParams();
            identity = data->duzurazID();
        }
        if (!params.empty()) {
            std::vector<SessionParam> records(params.begin(), params.end());
            writeList(archive, "sessionparams", records);
        }
        archive << DuzurazID(identity.first, identity.second) << mMovieId
                << PrimitiveEntity<int32_t>("trackid", mTrackId) << mProfiles;
    }

private:
    MovieId mMovieId;
    int32_t mTrackId;
    ContentProfiles mProfiles;
};

AuthorizationRequest::AuthorizationRequest(uint32_t movieId, int32_t trackId, const ProfileList& video,
                                           const ProfileList& audio, const ProfileList& timedText)
    : ZadoRequest("authorization"), mBody(std::make_shared<Body>(movieId, trackId, video, audio, timedText)),
      mMovieId(movieId) {}

AuthorizationRequest::~AuthorizationRequest() = default;

void AuthorizationRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<AuthorizationResponse> AuthorizationRequest::execute(IZadoInternal& zado) {
    auto response = std::make_shared<AuthorizationResponse>();
    (void)zado.executeRequest(*this, *response, -1);
    return response;
}

class AuthorizationResponse::Data : public archiving::Entity {
public:
    Data() : Entity("authorization") {}

    bool readValue(InputArchive& archive) override {
        if (!context) return false;
        if (!(archive >> *ticket) && !readSealedTicket(archive)) return false;
        if (!readList(archive, "cdns", *cdns) || cdns->empty()) return false;
        for (;;) {
            TrickPlayEntity trickPlay;
            if (!(archive >> trickPlay)) break;
            trickPlays->push_back(trickPlay);
        }
        const size_t tracksBefore = videoTracks->size();
        if (readList(archive, "videotracks", *videoTracks) && videoTracks->size() == tracksBefore) return false;
        (void)readList(archive, "audiogroups", *audioGroups);
        (void)readList(archive, "timedtexttracks", *timedTextTracks);
        (void)readList(archive, "streamingparams", *streamingParams);
        (void)readList(archive, "defaulttrackcombinations", *combinations);
        movieId = decimalAttribute(getAttribute("movie_id"));
        return true;
    }

    void writeValue(OutputArchive& archive) const override {
        writeChild(archive, "movie_id", movieId);
        if (ticket) archive << *ticket;
        if (trickPlays) writeList(archive, "trickplays", *trickPlays);
        if (cdns) writeList(archive, "cdns", *cdns);
        if (videoTracks) writeList(archive, "videotracks", *videoTracks);
        if (audioGroups) writeList(archive, "audiogroups", *audioGroups);
        if (timedTextTracks) writeList(archive, "timedtexttracks", *timedTextTracks);
        if (streamingParams) writeList(archive, "streamingparams", *streamingParams);
        if (combinations) writeList(archive, "defaulttrackcombinations", *combinations);
    }

    std::shared_ptr<rodo::RodoContext> context;
    std::shared_ptr<MTicketEntity> ticket = std::make_shared<MTicketEntity>();
    SharedList<CdnEntity> cdns = std::make_shared<std::vector<CdnEntity>>();
    SharedList<TrickPlayEntity> trickPlays = std::make_shared<std::vector<TrickPlayEntity>>();
    SharedList<VideoTrackEntity> videoTracks = std::make_shared<std::vector<VideoTrackEntity>>();
    SharedList<AudioGroupEntity> audioGroups = std::make_shared<std::vector<AudioGroupEntity>>();
    SharedList<TimedTextTrackEntity> timedTextTracks = std::make_shared<std::vector<TimedTextTrackEntity>>();
    SharedList<StreamingParamsEntity> streamingParams = std::make_shared<std::vector<StreamingParamsEntity>>();
    SharedList<DefaultTrackCombinationEntity> combinations =
        std::make_shared<std::vector<DefaultTrackCombinationEntity>>();
    uint32_t movieId = 0;

private:
    // The ticket's other road: inside a payload only the context opens.
    bool readSealedTicket(InputArchive& archive) {
        ZadoPayload payload(context);
        if (!(archive >> payload)) return false;
        std::string text;
        if (!payload.decode(text)) return false;
        std::shared_ptr<InputArchive> inner = archiving::ArchiveFactory::getInputArchive(text);
        return inner && (*inner >> *ticket);
    }
};

namespace {

class AuthorizationResult : public ZadoResult {
public:
    explicit AuthorizationResult(std::shared_ptr<AuthorizationResponse::Data> data) : mData(std::move(data)) {}
    bool readValue(InputArchive& archive) override {
        if (!ZadoResult::readValue(archive)) return false;
        if (!mSuccess) return true;
        return archive >> *mData;
    }
    void writeValue(OutputArchive& archive) const override {
        ZadoResult::writeValue(archive);
        if (mSuccess) archive << *mData;
    }

private:
    std::shared_ptr<AuthorizationResponse::Data> mData;
};

}  // namespace

AuthorizationResponse::AuthorizationResponse() : ZadoResponse("2.11"), mData(std::make_shared<Data>()) {
    setResult(std::make_shared<AuthorizationResult>(mData));
}

AuthorizationResponse::~AuthorizationResponse() = default;

int AuthorizationResponse::postProcess() {
    if (!isSuccess()) return 1;
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get()) {
        std::vector<uint8_t> bytes;
        mData->ticket->getTicket(bytes);
        data->setMticket(bytes, mData->ticket->getExpiration());
    }
    return 1;
}

void AuthorizationResponse::setRodoContext(std::shared_ptr<rodo::RodoContext> context) {
    mData->context = context;
    ZadoResponse::setRodoContext(std::move(context));
}

uint32_t AuthorizationResponse::getMovieId() const { return mData->movieId; }
std::shared_ptr<MTicketEntity> AuthorizationResponse::getMTicket() const { return mData->ticket; }
SharedList<CdnEntity> AuthorizationResponse::getCdns() const { return mData->cdns; }
SharedList<TrickPlayEntity> AuthorizationResponse::getTrickPlays() const { return mData->trickPlays; }
SharedList<VideoTrackEntity> AuthorizationResponse::getVideoTracks() const { return mData->videoTracks; }
SharedList<AudioGroupEntity> AuthorizationResponse::getAudioGroups() const { return mData->audioGroups; }
SharedList<TimedTextTrackEntity> AuthorizationResponse::getTimedTextTracks() const { return mData->timedTextTracks; }
SharedList<DefaultTrackCombinationEntity> AuthorizationResponse::getDefaultTrackCombinations() const {
    return mData->combinations;
}

}  // namespace duzuraz::zado
