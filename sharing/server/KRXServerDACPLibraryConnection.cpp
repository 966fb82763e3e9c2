// Requests that name a computer's shared library ("srcservice") wait for its data client to
// connect: they are parked on the library's data server, each library with its own list and its
// own observation, and run again from the start once the client settles (500 when it failed or
// the library went away).

#include "mediacore/runtime/LMServerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXLog.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerRequestReference.h"

namespace {

// Finds the library a request names, then either lets the request go on, returns an error status
// or parks it. The parked list lives on the data server object, together with the tokens of the
// observations that will release it. A status change of the server or its client empties the list
// through one routine, which reruns or fails the requests in arrival order. A rerun request passes
// the same connection check again and can be parked again.
constexpr uint32_t kSharedLibraryClientType = 2;
constexpr int32_t kClientConnecting = 1, kClientConnected = 2, kClientFailed = 3;
constexpr int32_t kServerAvailable = 3;
constexpr const char* kParkedKey = "KRXRemoteLansharePendingQueries";
constexpr const char* kLanshareServiceType = "_lanshare._tcp.";

// The requests waiting for one library, in arrival order, and the library's observations.
class ParkedRequests final : public pf::Object {
public:
    std::vector<KRXServerRequestReference> requests;
    std::vector<pf::Ref<pf::Object>> tokens;

    // Clearing the tokens matters as much as removing the observers: an empty list is what lets
    // observe() subscribe again for a later wait.
    void stopObserving() {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        tokens.clear();
    }

private:
    ~ParkedRequests() override { stopObserving(); }
};

// Without `make` a missing list stays missing and null comes back, so counting or processing does
// not create one.
pf::Ref<ParkedRequests> parkedOn(const pf::Ref<KRXDataServer>& server, bool make) {
    auto parked = server->objectForKey(kParkedKey).objectValueAs<ParkedRequests>();
    if (!parked && make) {
        parked = pf::make<ParkedRequests>();
        server->setObjectForKey(pf::Value(pf::Ref<pf::Object>(parked)), kParkedKey);
    }
    return parked;
}

// Drops the query string before logging: "/a/b?x=1" becomes "/a/b". Without a '?' the whole URL is
// kept.
pf::Value loggedPath(KRXServerRequest* request) {
    const std::string url = LMServerRequestGetURL(request).stringValue();
    return pf::Value(url.substr(0, url.find('?')));
}

void processParked(const pf::Ref<KRXDataServer>& server) {
    auto parked = parkedOn(server, false);
    if (!parked) return;
    // Observation ends before any request runs, because a rerun may park itself anew and must then
    // find no old tokens.
    parked->stopObserving();
    // The list is moved out first, so a request parked again during the loop joins the emptied
    // list and not the vector being walked.
    std::vector<KRXServerRequestReference> waiting = std::move(parked->requests);
    parked->requests.clear();
    pf::Ref<KRXDataClient> client = server->dataClientOfType(kSharedLibraryClientType);
    // The status is read now, not taken from the notification, so both observers can share this
    // routine and the client's present state decides.
    const bool connected = client && client->status() == kClientConnected;
    for (auto& request : waiting) {
        if (connected) {
            _KRXLog(5, "SERVER", "Running request [%@] now that its shared library is connected", loggedPath(request.get()));
            KRXServerDACPRequestHandler::sharedInstance()->handleDACPRequest(request.get());
        } else {
            KRXServerDACPRequestHandler::respond(request.get(), 500);
        }
    }
}

void observe(const pf::Ref<ParkedRequests>& parked, const pf::Ref<KRXDataServer>& server) {
    // One set of observations serves all requests waiting on this library; the second and later
    // ones only join the list.
    if (!parked->tokens.empty()) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // The server holds the parked object, which holds the tokens, so a strong reference inside the
    // blocks could keep the server alive for as long as it is observed.
    pf::Weak<KRXDataServer> weakServer(server);
    parked->tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
        kKRXDataServerStatusDidChangeNotification, server.get(), nullptr, [weakServer](pf::Notification*) {
            auto strong = weakServer.strongRef();
            // Any server status other than 3 ends the wait, even if the client never reports a
            // failure.
            if (strong && strong->serverStatus() != kServerAvailable) processParked(strong);
        }));
    if (pf::Ref<KRXDataClient> client = server->dataClientOfType(kSharedLibraryClientType))
        parked->tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            kKRXDataClientStatusDidChangeNotification, client.get(), nullptr, [weakServer](pf::Notification* n) {
                auto* changed = dynamic_cast<const KRXDataClient*>(n->object());
                auto strong = weakServer.strongRef();
                // Other statuses, such as 1 for connecting, leave the requests parked.
                if (strong && changed && (changed->status() == kClientConnected || changed->status() == kClientFailed))
                    processParked(strong);
            }));
}

}  // namespace

pf::Ref<KRXDataServer> KRXServerDACPRequestHandler::_dataServerForRequestArguments(const pf::Value& arguments) {
    // A name with a different service type finds nothing here, and the caller below answers that
    // with 404, as for an unknown name.
    if (!arguments.containsKey("srcservice") || arguments["srctype"].stringValue() != kLanshareServiceType) return nullptr;
    auto* lanshare = KRXLNSManagerInterface::shared();
    if (!lanshare) return nullptr;
    const std::string& service = arguments["srcservice"].stringValue();
    pf::Ref<KRXDataServer> found;
    // Two libraries under one name: the one found last.
    for (const auto& server : lanshare->lansharesOfTypes(kSharedLibraryClientType))
        if (auto id = server->serverID().objectValueAs<KRXLNSDataServerID>(); id && id->serviceName() == service)
            found = server;
    return found;
}

// Returns 0 when the request can go on, -1 when it was parked and will be run or answered later,
// or else an HTTP error status. It sends no response itself. `machineID` may be null; otherwise it
// is 0 unless a library was found, and it is filled in even when the request is parked.
int32_t KRXServerDACPRequestHandler::_connectToDataServer(KRXServerRequest* request, const pf::Value& arguments,
                                                          uint64_t* machineID) {
    if (machineID) *machineID = 0;
    if (!arguments.containsKey("srcservice")) return 0;
    pf::Ref<KRXDataServer> server = _dataServerForRequestArguments(arguments);
    // An unknown library is not the cloud library.
    if (!server) return 404;
    if (auto id = server->serverID().objectValueAs<KRXLNSDataServerID>(); id && machineID) *machineID = id->machineID();
    pf::Ref<KRXDataClient> client = server->dataClientOfType(kSharedLibraryClientType);
    if (client && client->status() == kClientConnected) return 0;
    auto* lanshare = KRXLNSManagerInterface::shared();
    // Nothing would ever settle a library that is gone or that no one can connect.
    if (server->serverStatus() == 0 || !client || !lanshare) return 500;
    // Observing and parking come before the connect call, so a status change posted during that
    // call already finds the request in the list.
    auto parked = parkedOn(server, true);
    observe(parked, server);
    parked->requests.emplace_back(request);
    // A connection in progress (1) is only joined. From any other status reaching this line,
    // including an earlier failure (3), a new attempt starts.
    if (client->status() != kClientConnecting) lanshare->connectToServer(server.get());
    return -1;
}

// A null server or one that never had a parked request counts as 0.
size_t KRXServerDACPRequestHandler::parkedRequestCount(const pf::Ref<KRXDataServer>& server) {
    auto parked = server ? parkedOn(server, false) : nullptr;
    return parked ? parked->requests.size() : 0;
}
