#include "vaz/app/zud/EventConnection.h"

#include "vaz/app/zud/Response.h"

namespace duzuraz::zud {

bool EventConnection::write(const Response& response) {
    if (!mOpen) return false;
    const bool sync = response.type() == ZUD::ObjectSync || response.type() == ZUD::ObjectSyncComplete;
    if (sync && mSynced) return true;
    if (response.type() == ZUD::ObjectSyncComplete) mSynced = true;
    if (!writeResponse(response)) {
        mOpen = false;
        return false;
    }
    return true;
}

}  // namespace duzuraz::zud
