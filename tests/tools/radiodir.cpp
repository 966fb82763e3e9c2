// By hand: reads one menu of an internet-radio station directory and prints its records.
//   radiodir URL [--trust CA.pem] [--genre ID]
// Without --genre it prints the genre list (menu ID, station count, name), with it that genre's
// stations (station text, then each stream URL with its kbit/s), and last the result code.
// standins/radiodirectory/serve.py serves the fixtures over https and prints a URL and CA to use.

#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/radiotuner/RadioDirectoryClient.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

OSStatus printRecord(int type, const void* record, void*) {
    if (type == kRadioDirectoryMenuRecord) {
        auto* menu = static_cast<const RadioDirectoryMenuRecord*>(record);
        std::printf("%u\t%u\t%s\n", menu->menuID, menu->stationCount, menu->name.c_str());
    } else if (type == kRadioDirectoryStationRecord) {
        auto* station = static_cast<const RadioDirectoryStationRecord*>(record);
        if (station->currentURL == 0) std::printf("%s\n", station->station.c_str());
        const RadioDirectoryURLRecord& url = station->urls[station->currentURL];
        std::printf("\t%s\t%u kbps%s\n", url.url.c_str(), url.bandwidthKbps, url.tooLong ? " (too long)" : "");
    } else {
        std::this_thread::yield();  // nothing else to run while the network works
    }
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: radiodir URL [--trust CA.pem] [--genre ID]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string url = argv[1];
    unsigned long genre = 0;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trust") == 0 && i + 1 < argc) {
            LMHTTPSetExtraTrustAnchorFile(argv[++i]);
        } else if (std::strcmp(argv[i], "--genre") == 0 && i + 1 < argc) {
            char* end = nullptr;
            genre = std::strtoul(argv[++i], &end, 10);
            if (!end || *end) return usage();
        } else {
            return usage();
        }
    }
    if (LMHTTPInitialize() != 0) {
        std::fprintf(stderr, "radiodir: the HTTP client did not start\n");
        return 1;
    }
    OSStatus result = RadioDirectoryUseLocation(url);
    RadioDirectoryClient* client = nullptr;
    if (result == 0) result = RadioDirectoryClientCreate(printRecord, nullptr, &client);
    if (result == 0) result = genre ? RadioDirectoryRequestStations(client, uint32_t(genre)) : RadioDirectoryRequestRoot(client);
    if (client && client->errorLine) std::printf("XML error on line %d: %s\n", client->errorLine, client->errorMessage.c_str());
    RadioDirectoryClientFree(client);
    std::printf("result %d\n", int(result));
    return result == 0 ? 0 : 1;
}
