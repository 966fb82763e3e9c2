// A remote app's request line from any bytes: the DACP argument reader, the play-queue edit
// commands that read positions from it, and the readers of the add command's queue filter and
// item reference never crash, whatever the escapes and numbers.
#include "platform/services/KRXDataQueryFilter.h"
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
    std::string type, value, key;
    if (KRXServerDACPRequestHandler::_filterTypeAndValueFromString(&type, &value, arguments["queuefilter"].stringValue()))
        (void)KRXServerDACPRequestHandler::_krxFilterWithQueueFilterType(type, value);
    (void)KRXServerDACPRequestHandler::_dmapItemIDFromQueueQueryStr(arguments["query"].stringValue(), &key);
    (void)KRXServerDACPRequestHandler::_daapSortTypeFromSortStr(arguments["sort"].stringValue());
    return 0;
}
