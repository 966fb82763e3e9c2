// Answers of the exchanges that bring credentials, from any text as the service's reply brings
// them: code, registration, renewal, provisioning and the device's identity. Reading never
// crashes, a sealed part that does not open fails its read, and an answer that read is no success
// before the clock check passed it, so nothing is stored from it.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/DeviceDuzurazIDRequest.h"
#include "vaz/vurozu-core/src/ZADO/ProvisionRequest.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace duzuraz;

// Reads `text` into `response` under a context that holds keys, as on the box.
void readInto(zado::ZadoResponse& response, const std::string& text,
              const std::shared_ptr<rodo::RodoContext>& context) {
    std::shared_ptr<archiving::InputArchive> archive = archiving::ArchiveFactory::getInputArchive(text);
    if (!archive) return;
    response.setRodoContext(context);
    (void)(*archive >> response);
    PF_CHECK(!response.isSuccess());
    PF_CHECK(response.getError() != nullptr);
}

// The same for an answer that stores what it brings: it stores nothing.
void readAndTake(zado::ZadoResponse& response, const std::string& text,
                 const std::shared_ptr<rodo::RodoContext>& context) {
    readInto(response, text, context);
    PF_CHECK(response.postProcess() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<rodo::RodoContext> context = [] {
        (void)crypto::OpenSSLLib::init(rodo::Bytes(64, 0x2A));
        rodo::RODOLib::init();
        return std::make_shared<rodo::RodoContext>(rodo::Bytes{'t'}, rodo::Bytes(16, 0x11), rodo::Bytes(32, 0x22));
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);

    zado::PreregisterResponse preregister;
    readInto(preregister, text, context);
    zado::RegisterResponse registration;
    readAndTake(registration, text, context);
    zado::AuthRenewResponse renewal(nullptr, "1");
    readAndTake(renewal, text, context);
    zado::ProvisionResponse provision;
    readAndTake(provision, text, context);
    zado::DeviceDuzurazIDResponse identity;
    readAndTake(identity, text, context);

    // The sealed parts on their own, as the root of the text.
    zado::AuthRenewalData renewalData;
    if (auto archive = archiving::ArchiveFactory::getInputArchive(text)) (void)(*archive >> renewalData);
    return 0;
}
