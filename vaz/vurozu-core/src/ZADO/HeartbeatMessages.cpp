#include "vaz/vurozu-core/src/ZADO/HeartbeatMessages.h"

#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

namespace {

std::string typeName(int32_t type) {
    switch (type) {
    case HeartbeatRequest::kInterval: return "interval";
    case HeartbeatRequest::kSuspend: return "suspend";
    case HeartbeatRequest::kResume: return "resume";
    default: return std::string();
    }
}

}  // namespace

HeartbeatData::HeartbeatData(uint32_t movieId, uint32_t startPosition, uint32_t startServerTime,
                             uint32_t currentPosition, uint32_t currentServerTime, uint32_t totalSeconds)
    : PlaybackRecord({"heartbeatdata", "playbackcurrent", "heartbeattype"}, movieId, startPosition, startServerTime,
                     currentPosition, currentServerTime, totalSeconds, typeName(HeartbeatRequest::kInterval)) {}

HeartbeatRequest::HeartbeatRequest(const std::vector<uint8_t>& lTicket, uint32_t movieId, uint32_t startPosition,
                                   uint32_t startServerTime, uint32_t currentPosition, uint32_t currentServerTime,
                                   uint32_t totalSeconds)
    : ZadoRequest("heartbeat"),
      mBody(std::make_shared<HeartbeatBody>(lTicket,
                                            std::make_shared<HeartbeatData>(movieId, startPosition, startServerTime,
                                                                            currentPosition, currentServerTime,
                                                                            totalSeconds))) {}

HeartbeatRequest::~HeartbeatRequest() = default;

void HeartbeatRequest::writeValue(archiving::OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<rodo::RodoContext> HeartbeatRequest::createRodoContext() {
    std::shared_ptr<rodo::RodoContext> context = ZadoRequest::createRodoContext();
    mBody->setContext(context);
    return context;
}

void HeartbeatRequest::setHeartbeatType(int32_t type) { mBody->data().setType(typeName(type)); }

void HeartbeatRequest::setCurrentPosition(uint32_t position, uint32_t serverTime) {
    mBody->data().setCurrentPosition(position, serverTime);
}

std::shared_ptr<ZadoResponse> HeartbeatRequest::execute(IZadoInternal& zado) {
    auto response = std::make_shared<EmptyResponse>();
    (void)zado.executeRequest(*this, *response, -1);
    return response;
}

}  // namespace duzuraz::zado
