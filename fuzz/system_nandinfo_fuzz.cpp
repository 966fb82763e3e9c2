// The two flash-statistics parsers and the export step over arbitrary driver buffers: the first
// byte picks the format.
#include "system/diagnostics/CopyNANDInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    NANDStatsContext context;
    bool parsed = (data[0] & 1) ? StorageProcParseBufferToCxt(context, data + 1, size - 1)
                                : ParseBufferToCxt(context, data + 1, size - 1);
    if (parsed) (void)NANDInfoDictionaryFromContext(context);
    return 0;
}
