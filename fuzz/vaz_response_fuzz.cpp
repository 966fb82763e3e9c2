// Control-protocol answers from any text, as the service's reply brings them: reading a response
// (status, error, user text, sealed header), its session parameters and its clock readings never
// crashes, and the numbers and flags that read come back the same after writing them out.
#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"
#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"
#include "vaz/vurozu-core/src/ZADO/ZadoParameters.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace duzuraz;

// A context that holds keys, so sealed payloads are opened (and fail) as on the box.
std::shared_ptr<rodo::RodoContext> keyedContext() {
    return std::make_shared<rodo::RodoContext>(rodo::Bytes{'t'}, rodo::Bytes(16, 0x11), rodo::Bytes(32, 0x22));
}

std::shared_ptr<archiving::InputArchive> archiveOf(const std::string& text) {
    return archiving::ArchiveFactory::getInputArchive(text);
}

std::string written(const archiving::IRecord& record) {
    archiving::xml::SimpleXmlOutputArchive archive("zado");
    archive << record;
    return archive.getXml();
}

void checkParametersRoundTrip(const zado::ZadoParameters& read) {
    zado::ZadoParameters again;
    auto archive = archiveOf(written(read));
    PF_CHECK(archive && (*archive >> again));
    PF_CHECK(again.retryControl == read.retryControl && again.minTimeout == read.minTimeout);
    PF_CHECK(again.logInterval == read.logInterval && again.maxLogSize == read.maxLogSize);
    PF_CHECK(again.playback->sendHeartbeats == read.playback->sendHeartbeats);
    PF_CHECK(again.playback->heartbeatInterval == read.playback->heartbeatInterval);
    PF_CHECK(again.certStatus->enforce == read.certStatus->enforce);
    PF_CHECK(again.certStatus->permissiveWindow == read.certStatus->permissiveWindow);
    PF_CHECK(again.certStatus->vccFlushCache == read.certStatus->vccFlushCache);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::shared_ptr<rodo::RodoContext> context = [] {
        (void)crypto::OpenSSLLib::init(rodo::Bytes(64, 0x2A));
        rodo::RODOLib::init();
        return keyedContext();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto archive = archiveOf(text);
    if (!archive) return 0;

    zado::EmptyResponse response;
    response.setRodoContext(context);
    if (*archive >> response) {
        // An answer that read is still no success before the clock check passed it.
        PF_CHECK(!response.isSuccess());
        PF_CHECK(response.getError() != nullptr);
    }

    // The parts of an answer, each as the root of the text.
    zado::ZadoParameters parameters;
    if (auto again = archiveOf(text); again && (*again >> parameters)) checkParametersRoundTrip(parameters);
    zado::ZadoResult result;
    if (auto again = archiveOf(text); again && (*again >> result)) PF_CHECK(result.getError() != nullptr);
    zado::ClientServerTimes times;
    if (auto again = archiveOf(text); again && (*again >> times)) {
        zado::ClientServerTimes back;
        auto rewritten = archiveOf(written(times));
        PF_CHECK(rewritten && (*rewritten >> back));
        PF_CHECK(back.getClientTime() == times.getClientTime() && back.getServerTime() == times.getServerTime());
    }
    return 0;
}
