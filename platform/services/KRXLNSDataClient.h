#pragma once

#include "platform/services/KRXLibraryDataClient.h"

#include <cstdint>

// Set on a query (keyed value) and in a data update's data info while the computer imports its
// photo library: the answer is not final yet.
inline constexpr const char* kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey =
    "kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey";

// A computer's shared library reached through Lanshare. Connecting looks the computer up in the
// library directory: found, the client is connected and answers from that library; not found,
// the connection fails. While the computer imports photos, queries fail with status 5 and carry
// kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey.
class KRXLNSDataClient : public KRXLibraryDataClient {
public:
    KRXLNSDataClient(std::string name, uint32_t clientType, uint64_t machineID);

    uint64_t machineID() const { return _machineID; }
    // Playback from the computer timed out: when the computer has gone, the client becomes
    // unavailable (status 4) and its open queries fail.
    void handlePlaybackTimeout();

protected:
    ~KRXLNSDataClient() override;
    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler) override;

private:
    friend class KRXLNSLibraryDirectory;
    void importStateChanged(bool importing);
    const uint64_t _machineID;
};
