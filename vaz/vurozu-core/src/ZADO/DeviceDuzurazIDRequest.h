#pragma once

#include "vaz/vurozu-core/src/ZADO/ZadoRequest.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <memory>

namespace duzuraz::zado {

class IZadoInternal;
class SealedData;

using Transaction = std::shared_ptr<IZadoInternal>;

// The answer to the device's own identity request: a DuzurazID cookie pair of the device, bound
// to no account. Only a success that could be read whole replaces the stored pair.
class DeviceDuzurazIDResponse : public ZadoResponse {
public:
    DeviceDuzurazIDResponse();
    ~DeviceDuzurazIDResponse() override;
    int postProcess() override;
    void setRodoContext(std::shared_ptr<rodo::RodoContext> context) override;

private:
    class Data;
    std::shared_ptr<Data> mData;
    std::shared_ptr<SealedData> mSealed;
};

// Asks the service for the device's DuzurazID cookie pair. It goes out without the account's
// ticket or keys, under what the device itself holds.
class DeviceDuzurazIDRequest : public ZadoRequest {
public:
    DeviceDuzurazIDRequest() : ZadoRequest("deviceduzurazid") {}
    void writeValue(archiving::OutputArchive& archive) const override;
    std::shared_ptr<rodo::RodoContext> createRodoContext() override;

    // Never null; the response's verdict tells the outcome.
    static std::shared_ptr<ZadoResponse> execute(const Transaction& zado);
};

}  // namespace duzuraz::zado
