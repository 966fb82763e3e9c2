#pragma once

#include "system/diagnostics/HNDownloadTestConnection.h"

#include <cstdint>
#include <string>

class KRXVideoCacheManager;

// The movie kind of test download: it has the video cache prepare the URL's item, as the player
// would before playing, and once a second samples the bytes the item's loads transferred. It ends
// at a cap, or finished after five samples in a row without progress; it sends no request of its
// own and ignores options. Counts are 64-bit throughout.
class HNAVDownloadTestConnection final : public HNDownloadTestConnection {
public:
    // Samples in a row with the same count that end a stalled transfer.
    static constexpr int kStalledSamples = 5;

    // Uses the video cache installed when it is made.
    explicit HNAVDownloadTestConnection(std::string urlString);

    void startConnection() override;
    void stopConnection() override;
    void markProgress() override;
    // Stops sampling, drops the cached data and tells the delegate the test finished.
    void downloadFinished();

    // Left empty on the box: a movie's length is unknown until its player has it, and the test counts what it loads.
    uint64_t expectedContentLength() const override { return 0; }
    // Left empty on the box: this connection plays a movie.
    bool isMovieConnection() const override { return true; }

private:
    ~HNAVDownloadTestConnection() override;

    KRXVideoCacheManager* const _videoCacheManager;
    pf::URL _url;
    uint64_t _lastBytesTransferred = 0;
    int _consecutiveSameBytesTransferredNeeded = 0;
};
