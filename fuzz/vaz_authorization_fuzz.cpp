// A title's authorization answer from any text, then the streaming manifest built from whatever
// was read: reading and building never crash, the manifest always exists with the answer's movie
// id, and only a build that succeeded gives tracks. A ticket sealed in a payload opens only under
// the context, so the fuzzer reads each text once with keys and once without.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace duzuraz;

void readAndBuild(const std::string& text, const std::shared_ptr<rodo::RodoContext>& context) {
    std::shared_ptr<archiving::InputArchive> archive = archiving::ArchiveFactory::getInputArchive(text);
    if (!archive) return;
    zado::AuthorizationResponse response;
    if (context) response.setRodoContext(context);
    (void)(*archive >> response);
    // No clock check ran: nothing counts as a success and nothing is stored.
    PF_CHECK(!response.isSuccess());
    PF_CHECK(response.getError() != nullptr);

    std::shared_ptr<ase::Manifest> manifest;
    const DZErrors built = zado::buildManifest(manifest, response);
    PF_CHECK(manifest != nullptr);
    PF_CHECK(manifest->getMovieId() == std::to_string(response.getMovieId()));
    if (built != DZErr_OK) PF_CHECK(manifest->getTracks().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<rodo::RodoContext> context = [] {
        (void)crypto::OpenSSLLib::init(rodo::Bytes(64, 0x2A));
        rodo::RODOLib::init();
        return std::make_shared<rodo::RodoContext>(rodo::Bytes{'t'}, rodo::Bytes(16, 0x11), rodo::Bytes(32, 0x22));
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    readAndBuild(text, context);
    readAndBuild(text, nullptr);
    return 0;
}
