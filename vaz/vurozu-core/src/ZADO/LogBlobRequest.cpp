#include "vaz/vurozu-core/src/ZADO/LogBlobRequest.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

namespace duzuraz::zado {

LogBlobBody::LogBlobBody(uint32_t sequenceNumber, const std::string& text)
    : Entity("logblob"), mSequenceNumber(sequenceNumber), mData(DURAdiroz::Base64::encode(text)) {}

bool LogBlobBody::readValue(archiving::InputArchive&) { return false; }

void LogBlobBody::writeValue(archiving::OutputArchive& archive) const {
    archive << archiving::PrimitiveEntity<uint32_t>("sequencenumber", mSequenceNumber);
    archive << archiving::PrimitiveEntity<std::string>("logdata", mData);
}

LogBlobRequest::LogBlobRequest(uint32_t sequenceNumber, const std::string& text)
    : ZadoRequest("logblob"), mBody(std::make_shared<LogBlobBody>(sequenceNumber, text)) {}

void LogBlobRequest::writeValue(archiving::OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << *mBody;
}

std::shared_ptr<ZadoResponse> LogBlobRequest::execute(IZadoInternal& zado, uint32_t sequenceNumber,
                                                      const std::string& text) {
    LogBlobRequest request(sequenceNumber, text);
    auto response = std::make_shared<EmptyResponse>();
    (void)zado.executeRequest(request, *response, -1);
    return response;
}

}  // namespace duzuraz::zado
