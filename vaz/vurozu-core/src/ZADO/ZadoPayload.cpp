#include "vaz/vurozu-core/src/ZADO/ZadoPayload.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/ICryptoSigner.h"
#include "vaz/vurozu-core/src/RODO/RodoContext.h"

namespace duzuraz::zado {

namespace {

bool holdsKeys(const rodo::RodoContext* context) { return context && context->cipher; }

}  // namespace

bool ZadoPayload::plainAllowed(const rodo::RodoContext* context) {
    if (holdsKeys(context)) return false;
    std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
    return systemData && duzuraz::crypto::isPinnedServiceURL(systemData->zadoUrl());
}

ZadoPayload::ZadoPayload(std::shared_ptr<rodo::RodoContext> context, const std::string& version)
    : PrimitiveEntity("payload"), mContext(std::move(context)), mVersion(version) {}

ZadoPayload::ZadoPayload(std::shared_ptr<rodo::RodoContext> context, const std::string& plain, bool encrypt,
                         const std::string& version)
    : PrimitiveEntity("payload"), mContext(std::move(context)), mPlain(plain), mVersion(version) {
    if (encrypt && holdsKeys(mContext.get())) {
        const rodo::Bytes sealed = mContext->encrypt(rodo::Bytes(plain.begin(), plain.end()));
        if (sealed.empty()) {
            DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "Unable to encrypt payload for zado request, leaving empty");
            return;
        }
        mValue.assign(sealed.begin(), sealed.end());
        setAttribute("encrypted", "true");
        return;
    }
    // Without keys the text would travel readable; that is only allowed towards a pinned service,
    // elsewhere the payload stays empty and the request is refused before it is posted.
    if (encrypt && !plainAllowed(mContext.get())) {
        DURAdiroz::Log::error(DURAdiroz::TRACE_ZADO, "Unable to encrypt payload for zado request, leaving empty");
        return;
    }
    mValue = DURAdiroz::Base64::encode(plain);
    setAttribute("encrypted", "false");
}

bool ZadoPayload::decode(std::string& out) {
    if (mPlain) {
        out = *mPlain;
        return true;
    }
    const bool encrypted = getAttribute("encrypted") != "false";
    std::string plain;
    if (encrypted && mContext) {
        const rodo::Bytes opened = mContext->decrypt(rodo::Bytes(mValue.begin(), mValue.end()));
        if (opened.empty()) return false;
        plain.assign(opened.begin(), opened.end());
    } else {
        // A plain answer is no downgrade only where a plain request was allowed.
        if (!encrypted && !plainAllowed(mContext.get())) return false;
        plain = DURAdiroz::Base64::decode(mValue);
    }
    mPlain = plain;
    out = plain;
    return true;
}

}  // namespace duzuraz::zado
