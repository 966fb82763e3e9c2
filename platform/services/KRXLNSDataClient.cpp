#include "platform/services/KRXLNSDataClient.h"

#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXLNSLibraryDirectory.h"

KRXLNSDataClient::KRXLNSDataClient(std::string name, uint32_t clientType, uint64_t machineID)
    : KRXLibraryDataClient(std::move(name), clientType, nullptr), _machineID(machineID) {
    KRXLNSLibraryDirectory::sharedInstance()->addClient(this);
}

KRXLNSDataClient::~KRXLNSDataClient() = default;

void KRXLNSDataClient::concreteDataClientConnect() {
    auto library = KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(_machineID);
    setLibrary(library);
    connectionCompletedWithStatus(library ? kKRXDataClientStatusConnected
                                          : kKRXDataClientStatusFailed);
}

void KRXLNSDataClient::concreteDataClientDisconnect() { setLibrary(nullptr); }

void KRXLNSDataClient::handlePlaybackTimeout() {
    if (KRXLNSLibraryDirectory::sharedInstance()->libraryForMachineID(_machineID)) return;
    pf::Ref<KRXLNSDataClient> protectedThis(this);
    concreteDataClientDisconnect();
    disconnect();
    setStatus(kKRXDataClientStatusUnavailable);
}

void KRXLNSDataClient::executeQueryWithCompletionQueueCompletionHandler(
    const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
    const CompletionHandler& handler) {
    if (KRXLNSLibraryDirectory::sharedInstance()->isImportInProgressForMachineID(_machineID)) {
        query->setObjectForKey(true, kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey);
        completeQuery(query.get(), kKRXDataQueryStatusFailed, queue, handler);
        return;
    }
    KRXLibraryDataClient::executeQueryWithCompletionQueueCompletionHandler(query, queue, handler);
}

void KRXLNSDataClient::importStateChanged(bool importing) {
    postDataUpdate(
        pf::Value::dictionary({{kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey, importing}}));
}
