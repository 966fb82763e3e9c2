#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoParameters.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;
using archiving::PrimitiveEntity;
using archiving::readChild;

namespace {

// Reads and writes nothing of its own: the one child read is the payload with the times.
class ResponseHeader : public archiving::Entity {
public:
    explicit ResponseHeader(ZadoPayload& payload) : Entity("responseheader"), mPayload(payload) {}
    bool readValue(InputArchive& archive) override { return archive >> mPayload; }
    void writeValue(OutputArchive&) const override {}

private:
    ZadoPayload& mPayload;
};

class ZadoStatus : public archiving::Entity {
public:
    ZadoStatus() : Entity("status") {}
    bool readValue(InputArchive& archive) override {
        success = false;
        (void)readChild(archive, "success", success);
        if (success) return true;
        error = std::make_shared<ZadoError>();
        return archive >> *error;
    }
    void writeValue(OutputArchive&) const override {}

    bool success = false;
    std::shared_ptr<ZadoError> error;
};

}  // namespace

bool UserText::readValue(InputArchive& archive) {
    if (!readChild(archive, "bcp47", mLanguage)) return false;
    return readChild(archive, "text", mText);
}

void UserText::writeValue(OutputArchive& archive) const {
    archive << PrimitiveEntity<std::string>("bcp47", mLanguage) << PrimitiveEntity<std::string>("text", mText);
}

bool ZadoError::readValue(InputArchive& archive) {
    if (!readChild(archive, "code", mCode) || !readChild(archive, "description", mDescription) ||
        !readChild(archive, "actionid", mActionId))
        return false;
    (void)readChild(archive, "reasoncode", mReasonCode);
    (void)(archive >> mUserText);
    return true;
}

void ZadoError::writeValue(OutputArchive& archive) const {
    archive << PrimitiveEntity<uint32_t>("code", mCode) << PrimitiveEntity<std::string>("description", mDescription)
            << PrimitiveEntity<uint8_t>("actionid", mActionId) << PrimitiveEntity<uint32_t>("reasoncode", mReasonCode)
            << mUserText;
}

bool ZadoResult::readValue(InputArchive& archive) {
    ZadoStatus status;
    const bool read = archive >> status;
    mSuccess = status.success;
    mError = status.error;
    return read;
}

void ZadoResult::writeValue(OutputArchive& archive) const {
    archive << PrimitiveEntity<bool>("success", mSuccess);
    if (mError) archive << *mError;
}

std::shared_ptr<ZadoError> ZadoResult::getError() const { return mError ? mError : std::make_shared<ZadoError>(); }

ZadoResponse::ZadoResponse(const std::string& version)
    : Entity("response"), mParameters(std::make_shared<ZadoParameters>()), mVersion(version) {}

ZadoResponse::~ZadoResponse() = default;

bool ZadoResponse::readValue(InputArchive& archive) {
    if (!mResult || !(archive >> *mResult)) return false;
    if (!mContext) return false;
    ZadoPayload payload(mContext, mVersion);
    ResponseHeader header(payload);
    if (!(archive >> header)) return false;
    std::string plain;
    if (!payload.decode(plain)) return false;
    if (std::shared_ptr<InputArchive> inner = archiving::ArchiveFactory::getInputArchive(plain)) {
        ClientServerTimes times;
        if (*inner >> times) {
            mClientTime = times.getClientTime();
            mServerTime = times.getServerTime();
        }
    }
    return archive >> *mParameters;
}

void ZadoResponse::writeValue(OutputArchive& archive) const {
    archive << PrimitiveEntity<uint32_t>("servertime", mServerTime) << PrimitiveEntity<uint32_t>("clienttime", mClientTime);
    if (mResult) archive << *mResult;
    archive << *mParameters;
}

std::shared_ptr<ZadoError> ZadoResponse::getError() const {
    return mResult ? mResult->getError() : std::make_shared<ZadoError>();
}

void ZadoResponse::installParameters() const { mParameters->install(); }

}  // namespace duzuraz::zado
