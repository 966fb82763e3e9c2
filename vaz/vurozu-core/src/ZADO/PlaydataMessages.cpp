#include "vaz/vurozu-core/src/ZADO/PlaydataMessages.h"

#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

using archiving::OutputArchive;
using archiving::PrimitiveEntity;
using archiving::writeChild;
using archiving::writeList;

void PlaybackPosition::writeValue(OutputArchive& archive) const {
    writeChild(archive, "position", mPosition);
    archive << ServerTimeEntity(mServerTime);
}

void StreamPlayTime::writeValue(OutputArchive& archive) const {
    archive << mId;
    writeChild(archive, "playtime", mSeconds);
}

void PlaybackTime::addPlayTime(int32_t streamType, const std::string& downloadableId, uint32_t seconds) {
    std::vector<StreamPlayTime>* list = nullptr;
    switch (streamType) {
    case 0: list = &mAudio; break;
    case 1: list = &mVideo; break;
    case 2: list = &mTimedText; break;
    default: return;
    }
    list->emplace_back(DownloadableId(downloadableId), seconds);
}

void PlaybackTime::writeValue(OutputArchive& archive) const {
    writeChild(archive, "total", mTotal);
    if (!mVideo.empty()) writeList(archive, "videostreamplaytimes", mVideo);
    if (!mAudio.empty()) writeList(archive, "audiostreamplaytimes", mAudio);
    if (!mTimedText.empty()) writeList(archive, "timedtextstreamplaytimes", mTimedText);
}

namespace {

std::string typeName(int32_t type) {
    switch (type) {
    case PlaydataRequest::kFinal: return "final";
    case PlaydataRequest::kTransition: return "transition";
    default: return std::string();
    }
}

}  // namespace

PlaybackRecord::PlaybackRecord(const Names& names, uint32_t movieId, uint32_t startPosition,
                               uint32_t startServerTime, uint32_t currentPosition, uint32_t currentServerTime,
                               uint32_t totalSeconds, std::string type)
    : WrittenRecord(names.record), mTypeElement(names.type), mMovieId(movieId),
      mStart("playbackstart", startPosition, startServerTime), mCurrent(names.current, currentPosition, currentServerTime),
      mCurrentPosition(currentPosition), mType(std::move(type)),
      mPlaybackTime(std::make_shared<PlaybackTime>(totalSeconds)) {}

void PlaybackRecord::writeValue(OutputArchive& archive) const {
    archive << mMovieId << mStart << mCurrent;
    writeChild(archive, mTypeElement, mType);
    archive << *mPlaybackTime;
}

PlaydataGroup::PlaydataGroup(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime,
                             uint32_t stopPosition, uint32_t stopServerTime, uint32_t totalSeconds,
                             int32_t playdataType)
    : PlaybackRecord({"playdata", "playbackstop", "playdatatype"}, movieId, startPosition, startServerTime,
                     stopPosition, stopServerTime, totalSeconds, typeName(playdataType)) {}

TicketedBody::TicketedBody(const std::string& name, const std::vector<uint8_t>& lTicket,
                           std::shared_ptr<archiving::Entity> inner)
    : WrittenRecord(name), mLTicket(std::make_shared<LTicketEntity>(std::string(lTicket.begin(), lTicket.end()), 0)),
      mSealed(name, std::move(inner)) {}

void TicketedBody::writeValue(OutputArchive& archive) const {
    archive << *mLTicket;
    mSealed.writeValue(archive);
}

PlaydataRequest::PlaydataRequest(std::string accountKey, const std::vector<uint8_t>& lTicket, uint32_t movieId,
                                 uint32_t startPosition, uint32_t startServerTime, uint32_t stopPosition,
                                 uint32_t stopServerTime, uint32_t totalSeconds, int32_t playdataType)
    : ZadoRequest("playdata"), mAccountKey(std::move(accountKey)),
      mBody(std::make_shared<PlaydataBody>(lTicket, movieId, startPosition, startServerTime, stopPosition,
                                           stopServerTime, totalSeconds, playdataType)) {}

PlaydataRequest::~PlaydataRequest() = default;

void PlaydataRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<rodo::RodoContext> PlaydataRequest::createRodoContext() {
    std::shared_ptr<rodo::RodoContext> context;
    if (mAccountKey.empty()) {
        context = ZadoRequest::createRodoContext();
    } else {
        const AuthRenewRequest::Credentials stored = AuthRenewRequest::storedCredentials(mAccountKey);
        context = std::make_shared<rodo::RodoContext>(stored.ticket, stored.encryptionKey, stored.hmacKey);
    }
    mBody->setContext(context);
    return context;
}

std::shared_ptr<ZadoResponse> PlaydataRequest::execute(IZadoInternal& zado) {
    auto response = std::make_shared<EmptyResponse>();
    (void)zado.executeRequest(*this, *response, -1);
    return response;
}

}  // namespace duzuraz::zado
