// A remote app's request line from any bytes: the DACP argument reader and the play-queue edit
// commands that read positions from it never crash, whatever the escapes and numbers.
#include "sharing/server/KRXServerDACPRequestHandler.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    pf::Value arguments = KRXServerDACPRequestHandler::argumentsForURL(url);
    (void)KRXServerDACPRequestHandler::argumentsForURL("/ctrl-int/1/playqueue-edit?" + url);
    (void)KRXServerDACPRequestHandler::handlePlayQueueEditRemoveRequest(arguments);
    (void)KRXServerDACPRequestHandler::handlePlayQueueEditMoveRequest(arguments);
    (void)KRXServerDACPRequestHandler::handlePlayQueueEditPlayNowRequest(arguments);
    return 0;
}
