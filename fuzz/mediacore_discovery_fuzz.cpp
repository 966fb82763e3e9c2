// What remote apps send discovery: an instance's TXT record bytes and the DMAP answer to a
// pairing request. The first byte chooses which reader takes the rest.
#include "mediacore/discovery/LintroManager.h"
#include "mediacore/discovery/TapdeckPairing.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 17)) return 0;
    if (data[0] & 1) {
        TapdeckPairingReply reply;
        (void)TapdeckParsePairingReply(data + 1, size - 1, &reply);
    } else {
        (void)LintroTXTRecordCopyDictionary(data + 1, size - 1);
    }
    return 0;
}
