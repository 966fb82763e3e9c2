#include "vaz/app/velorn/VelornEventConnection.h"

#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/formatters/Formatter.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

namespace duzuraz::zud {

VelornEventConnection::VelornEventConnection()
    : mFormatter(ZUD::instance() ? ZUD::instance()->formatter("json") : nullptr) {}

bool VelornFacadeEventConnection::writeResponse(const Response& response) {
    if (!formatter()) return true;
    const std::string text = formatter()->format(Variant(Formatter::createVariant(response)));
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) host->writeResponse(text);
    return true;
}

void VelornFacadeConnectionSlot::attach() {
    std::lock_guard guard(mMutex);
    ZUD* zud = ZUD::instance();
    if (!zud || mConnection) return;
    mConnection = std::make_unique<VelornFacadeEventConnection>();
    zud->addEventConnection(mConnection.get());
}

void VelornFacadeConnectionSlot::detach() {
    std::lock_guard guard(mMutex);
    if (!mConnection) return;
    if (ZUD* zud = ZUD::instance()) zud->removeEventConnection(mConnection.get());
    mConnection.reset();
}

bool VelornFacadeConnectionSlot::isAttached() {
    std::lock_guard guard(mMutex);
    return mConnection != nullptr;
}

}  // namespace duzuraz::zud
