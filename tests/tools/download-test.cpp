// By hand: runs one test download of the network speed test and prints each sample and the final
// rate, to compare with what curl measures on the same URL:
//   download-test --url URL [--cap-time SECONDS] [--cap-bytes N]
//   curl -s -o /dev/null -w '%{speed_download}\n' --max-time SECONDS URL
// The time cap is 5 s unless given (below 1: none); the byte cap none unless given.

#include "platform/base/Error.h"
#include "platform/foundation/RunLoop.h"
#include "system/diagnostics/HNDownloadTestConnection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Printer final : public HNDownloadTestConnectionDelegate {
public:
    void connectionDidGetMeasuredBytesPerSecondAtTime(HNDownloadTestConnectionInterface* connection,
                                                      double bytesPerSecond, double) override {
        pf::Value logs = connection->progressLogs();
        pf::Value last = logs.count() ? logs[logs.count() - 1] : pf::Value::dictionary();
        std::printf("%8.3f s  %14lld bytes  %14.0f bytes/s\n", last["secs"].doubleValue(),
                    static_cast<long long>(last["bytes-read"].intValue()), bytesPerSecond);
        std::fflush(stdout);
    }
    void connectionDidFailWithError(HNDownloadTestConnectionInterface*, pf::Error* error) override {
        std::printf("failed: %s %lld %s\n", error->domain().c_str(), static_cast<long long>(error->code()),
                    error->localizedDescription().c_str());
        done = true;
        failed = true;
    }
    void connectionDidFinishLoading(HNDownloadTestConnectionInterface*) override { done = true; }

    bool done = false;
    bool failed = false;
};

int usage() {
    std::fprintf(stderr, "usage: download-test --url URL [--cap-time SECONDS] [--cap-bytes N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    long long capTime = 5, capBytes = -1;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc) return usage();
        char* end = nullptr;
        if (!std::strcmp(argv[i], "--url")) {
            url = argv[++i];
        } else if (!std::strcmp(argv[i], "--cap-time")) {
            capTime = std::strtoll(argv[++i], &end, 10);
            if (*end) return usage();
        } else if (!std::strcmp(argv[i], "--cap-bytes")) {
            capBytes = std::strtoll(argv[++i], &end, 10);
            if (*end) return usage();
        } else {
            return usage();
        }
    }
    if (url.empty()) return usage();

    Printer printer;
    auto connection = pf::make<HNDownloadTestConnection>(url);
    connection->setDelegate(&printer);
    connection->setDownloadCapTime(capTime);
    connection->setDownloadCapBytes(capBytes);
    connection->startConnection();
    while (!printer.done) pf::RunLoop::main()->runOnce(0.1);
    connection->setDelegate(nullptr);
    if (printer.failed) return 1;

    std::printf("%s after %.3f s: %llu bytes of %llu\n", connection->downloadState() == 1000 ? "done" : "capped",
                connection->elapsedTime(), static_cast<unsigned long long>(connection->fetchedDataLength()),
                static_cast<unsigned long long>(connection->expectedContentLength()));
    std::printf("rate: %.0f bytes/s\n", connection->measuredBytesPerSecond());
    return 0;
}
