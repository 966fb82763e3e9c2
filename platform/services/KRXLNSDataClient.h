#pragma once

#include "platform/services/KRXLibraryDataClient.h"

#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <cstdint>
#include <optional>

class KRXLNSDAAPLibraryReader;

// Set on a query (keyed value) and in a data update's data info while the computer imports its
// photo library: the answer is not final yet.
inline constexpr const char* kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey =
    "kKRXLNSDataClientDataUpdateIsDPAPImportInProgressKey";
// The option of a network-test request: the size in bytes of the test file asked for.
inline constexpr const char* kKRXLNSNetworkTestDataSizeKey = "kKRXLNSNetworkTestDataSizeKey";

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

    // The computer's network test file and the header fields to send with it, none when it
    // offers none. What the computer sends is checked: the URL must be http or https on the host
    // the computer was reached at; header names must be tokens, values free of CR, LF and NUL,
    // all of them together at most 8 KiB; the speed test's own fields ("test-guid",
    // "test-number") are never taken from it. A refused URL is logged and answers none.
    struct NetworkTest {
        pf::URL url;
        pf::Value headers = pf::Value::dictionary();
    };
    static constexpr size_t kMaxNetworkTestHeaderBytes = 8192;
    std::optional<NetworkTest> networkTestURLWithOptions(const pf::Value& options) const;

    // Where the computer streams one of its items from (its library's address); empty while the
    // computer's address is unknown.
    std::string playbackURLWithItemID(uint64_t itemID) const;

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
    // The read of the computer's shared library under way or done (main thread).
    pf::Ref<KRXLNSDAAPLibraryReader> _reader;
};
