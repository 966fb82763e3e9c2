#include "vaz/vurozu-core/src/ZADO/DeviceDuzurazIDRequest.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/IZadoInternal.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"

namespace duzuraz::zado {

using archiving::InputArchive;
using archiving::OutputArchive;

class DeviceDuzurazIDResponse::Data : public archiving::Entity {
public:
    Data() : Entity("deviceduzuraziddata") {}
    bool readValue(InputArchive& archive) override { return archive >> *pair; }
    void writeValue(OutputArchive& archive) const override { archive << *pair; }

    std::shared_ptr<DuzurazID> pair = std::make_shared<DuzurazID>();
};

DeviceDuzurazIDResponse::DeviceDuzurazIDResponse()
    : ZadoResponse("2.11"), mData(std::make_shared<Data>()),
      mSealed(std::make_shared<SealedData>("deviceduzurazid", mData)) {
    setResult(std::make_shared<SuccessDataResult>(mSealed));
}

DeviceDuzurazIDResponse::~DeviceDuzurazIDResponse() = default;

int DeviceDuzurazIDResponse::postProcess() {
    // A failed or half-read answer must not wipe the pair the device holds.
    if (!isSuccess()) return 0;
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        data->setDuzurazIDCookie(mData->pair->getPair());
    return 1;
}

void DeviceDuzurazIDResponse::setRodoContext(std::shared_ptr<rodo::RodoContext> context) {
    mSealed->setContext(context);
    ZadoResponse::setRodoContext(std::move(context));
}

void DeviceDuzurazIDRequest::writeValue(OutputArchive& archive) const {
    ZadoRequest::writeValue(archive);
    archive << archiving::PrimitiveEntity<std::string>("deviceduzurazid");
}

std::shared_ptr<rodo::RodoContext> DeviceDuzurazIDRequest::createRodoContext() { return keylessContext(); }

std::shared_ptr<ZadoResponse> DeviceDuzurazIDRequest::execute(const Transaction& zado) {
    DeviceDuzurazIDRequest request;
    auto response = std::make_shared<DeviceDuzurazIDResponse>();
    (void)zado->executeRequest(request, *response, -1);
    return response;
}

}  // namespace duzuraz::zado
