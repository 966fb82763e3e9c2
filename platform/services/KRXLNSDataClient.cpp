/*
 * Connects a client to one computer's library, identified throughout by _machineID. Connecting
 * uses the library in the shared directory if there is one; otherwise it reads the library from
 * the computer's endpoint and enters it there for later connections. _reader marks the current
 * read and lets a disconnect log out and disown a pending completion. Queries, playback URLs and
 * the network test also consult the directory on each call, so they follow changes to the
 * computer's entry.
 */
#include "platform/services/KRXLNSDataClient.h"

#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXLNSDAAPLibraryReader.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/services/KRXLog.h"

namespace {

// The speed test's own fields, which a computer may not set.
bool isReservedTestField(const std::string& name) {
    return pf::HTTPHeaderFields::namesEqual(name, "test-guid") || pf::HTTPHeaderFields::namesEqual(name, "test-number");
}

bool isSafeFieldValue(const std::string& value) {
    // The explicit length 3 is needed because the NUL would otherwise end the string after CR and
    // LF. A line break in a value could start a further header field in the request.
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

}  // namespace

KRXLNSDataClient::KRXLNSDataClient(std::string name, uint32_t clientType, uint64_t machineID)
    : KRXLibraryDataClient(std::move(name), clientType, nullptr), _machineID(machineID) {
    KRXLNSLibraryDirectory::sharedInstance()->addClient(this);
}

KRXLNSDataClient::~KRXLNSDataClient() = default;

void KRXLNSDataClient::concreteDataClientConnect() {
    auto directory = KRXLNSLibraryDirectory::sharedInstance();
    auto library = directory->libraryForMachineID(_machineID);
    const std::string host = directory->endpointHostForMachineID(_machineID);
    const uint16_t port = directory->endpointPortForMachineID(_machineID);
    // Settled without any network traffic: a library already in the directory connects, while a
    // missing library with no host or port fails.
    if (library || host.empty() || !port) {
        setLibrary(library);
        connectionCompletedWithStatus(library ? kKRXDataClientStatusConnected : kKRXDataClientStatusFailed);
        return;
    }
    auto reader = pf::make<KRXLNSDAAPLibraryReader>(host, port);
    // Set before the read starts, because the completion compares its own reader with this member
    // to see whether it is still wanted.
    _reader = reader;
    pf::Weak<KRXLNSDataClient> weakThis(this);
    reader->readLibrary(pf::DispatchQueue::main(), [weakThis, reader](pf::Ref<KRXDataLibrary> read, pf::Ref<pf::Error>) {
        auto self = weakThis.strongRef();
        // A disconnect while reading left this read behind.
        if (!self || self->_reader != reader) {
            reader->logout();
            return;
        }
        // A failed read drops the reader, so a later disconnect has nothing to log out. After a
        // success it stays, and the disconnect ends its session.
        if (!read) self->_reader = nullptr;
        if (read) KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(read, self->_machineID);
        self->setLibrary(read);
        self->connectionCompletedWithStatus(read ? kKRXDataClientStatusConnected : kKRXDataClientStatusFailed);
    });
}

void KRXLNSDataClient::concreteDataClientDisconnect() {
    setLibrary(nullptr);
    // _reader is emptied before the logout, so a completion still under way finds a different
    // reader and leaves the client alone. A second disconnect finds null and does nothing more
    // here.
    if (auto reader = std::exchange(_reader, nullptr)) reader->logout();
}

void KRXLNSDataClient::handlePlaybackTimeout() {
    // While the directory still has the library, the computer counts as present and a timeout
    // changes nothing.
    if (KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(_machineID)) return;
    pf::Ref<KRXLNSDataClient> protectedThis(this);
    concreteDataClientDisconnect();
    disconnect();
    // Set last, so that the steps of disconnecting cannot replace the unavailable status.
    setStatus(kKRXDataClientStatusUnavailable);
}

void KRXLNSDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
    const CompletionHandler& handler) {
    if (KRXLNSLibraryDirectory::sharedInstance()->isImportInProgressForMachineID(_machineID)) {
        // The mark goes on the query before it completes, so the handler can tell an import from a
        // real failure.
        query->setObjectForKey(true, kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey);
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
}

// An IPv6 host contains colons and needs brackets, or its end could not be told from the port.
// Item 42 gives a path of /databases/1/items/42.
std::string KRXLNSDataClient::playbackURLWithItemID(uint64_t itemID) const {
    auto directory = KRXLNSLibraryDirectory::sharedInstance();
    const std::string host = directory->endpointHostForMachineID(_machineID);
    const uint16_t port = directory->endpointPortForMachineID(_machineID);
    if (host.empty() || !port) return {};
    const bool ipv6 = host.find(':') != std::string::npos;
    return pf::format(ipv6 ? "http://[%s]:%u/databases/1/items/%llu" : "http://%s:%u/databases/1/items/%llu",
                      host.c_str(), unsigned(port), (unsigned long long)itemID);
}

void KRXLNSDataClient::importStateChanged(bool importing) {
    postDataUpdate(
        pf::Value::dictionary({{kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey, importing}}));
}

std::optional<KRXLNSDataClient::NetworkTest> KRXLNSDataClient::networkTestURLWithOptions(const pf::Value& options) const {
    (void)options;  // the computer offers one file, whatever size is asked for
    auto directory = KRXLNSLibraryDirectory::sharedInstance();
    auto offered = directory->networkTestForMachineID(_machineID);
    if (!offered) return std::nullopt;
    pf::URL url = pf::URL::URLWithString(offered->urlString);
    const std::string endpoint = directory->endpointHostForMachineID(_machineID);
    // Host names are compared in lower case because their case carries no meaning. An unknown
    // endpoint refuses the test, as there is nothing to compare with.
    if (!url || !(url.isHTTPURL() || url.isHTTPSURL()) || endpoint.empty() ||
        pf::HTTPHeaderFields::lowercased(url.host()) != pf::HTTPHeaderFields::lowercased(endpoint)) {
        // Only what names the place: a query may carry the computer's secrets.
        _KRXLog(4, kKRXSystemLog, "Lanshare test URL refused: %@://%@%@", url.scheme(), url.host(), url.path());
        return std::nullopt;
    }
    NetworkTest test{url, pf::Value::dictionary()};
    // Counts names and values of accepted headers only. With 8190 bytes taken, a header of 3 bytes
    // is dropped, but a later one of 2 still fits, since the limit itself is allowed.
    size_t total = 0;
    if (offered->headers.isDictionary()) {
        for (const auto& name : offered->headers.allKeys()) {
            const pf::Value& value = offered->headers[name];
            if (isReservedTestField(name) || !pf::HTTPHeaderFields::isValidName(name) || !value.isString() ||
                !isSafeFieldValue(value.stringValue()) ||
                total + name.size() + value.stringValue().size() > kMaxNetworkTestHeaderBytes) {
                _KRXLog(4, kKRXSystemLog, "Lanshare test header dropped: %@", name);
                // One bad header costs only itself; the test goes ahead with the others.
                continue;
            }
            total += name.size() + value.stringValue().size();
            test.headers.setObjectForKey(value, name);
        }
    }
    return test;
}
