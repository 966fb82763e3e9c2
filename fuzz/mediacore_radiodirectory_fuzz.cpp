// Station-directory replies come from the network: any bytes, fed in any pieces to either kind
// of reply reader, parse without a crash, and every record handed over keeps to its limits.
#include "mediacore/radiotuner/RadioDirectoryClient.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>

namespace {

// Counts UTF-8 characters, not bytes, by skipping continuation bytes (10xxxxxx): C3 A9 counts as
// one. The limits below are therefore compared in characters, and a stray continuation byte adds
// nothing.
size_t characters(const std::string& text) {
    size_t count = 0;
    for (char c : text) count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

OSStatus checkRecord(int type, const void* record, void*) {
    if (type == kRadioDirectoryMenuRecord) {
        PF_CHECK(characters(static_cast<const RadioDirectoryMenuRecord*>(record)->name) <= kRadioDirectoryTextLimit);
    } else if (type == kRadioDirectoryStationRecord) {
        auto* station = static_cast<const RadioDirectoryStationRecord*>(record);
        // The strict comparison also rejects a record with no URLs, and it has to come before
        // currentURL is used as an index below.
        PF_CHECK(station->urlCount <= kRadioDirectoryMaxURLs && station->currentURL < station->urlCount);
        PF_CHECK(characters(station->station) <= kRadioDirectoryTextLimit);
        PF_CHECK(characters(station->esid) <= kRadioDirectoryESIDLimit);
        PF_CHECK(characters(station->urls[station->currentURL].url) <= kRadioDirectoryTextLimit);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int kind = (data[0] & 1) ? kRadioDirectoryStationList : kRadioDirectoryMenuList;
    const char* encoding = (data[0] & 2) ? "ISO-8859-1" : nullptr;
    // Adding one gives pieces of 1 to 256 bytes; a zero piece would keep the feeding loop from
    // advancing.
    const size_t piece = size_t(data[1]) + 1;
    data += 2;
    size -= 2;
    RadioDirectoryClient* client = nullptr;
    if (RadioDirectoryClientCreate(checkRecord, nullptr, &client) != 0) return 0;
    if (RadioDirectoryParseBegin(client, kind, encoding) == 0) {
        OSStatus status = 0;
        for (size_t at = 0; at < size && status == 0; at += piece) {
            // The last piece is cut to what remains: 10 bytes in pieces of 4 go in as 4, 4 and 2.
            size_t length = size - at < piece ? size - at : piece;
            status = RadioDirectoryParseFeed(client, reinterpret_cast<const char*>(data) + at, length, false);
        }
        // The closing call carries no bytes, only the final flag, and is skipped once a piece has
        // been refused.
        if (status == 0) (void)RadioDirectoryParseFeed(client, nullptr, 0, true);
        (void)RadioDirectoryParseEnd(client);
    }
    RadioDirectoryClientFree(client);
    return 0;
}
