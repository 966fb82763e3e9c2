// By hand: the flash-statistics dictionary of a statistics buffer saved to a file, as the
// periodic report would send it:
//   nandinfo --tagged FILE    (the storage processor's tagged-value format)
//   nandinfo --legacy FILE    (the flash translation layer's record format)

#include "system/diagnostics/CopyNANDInfo.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "--tagged") != 0 && std::strcmp(argv[1], "--legacy") != 0)) {
        std::fprintf(stderr, "usage: nandinfo --tagged|--legacy FILE\n");
        return 2;
    }
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "nandinfo: cannot read %s\n", argv[2]);
        return 1;
    }
    std::vector<uint8_t> buffer((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (buffer.size() > kNANDInfoMaximumBufferSize) {
        std::fprintf(stderr, "nandinfo: %s is larger than a statistics buffer\n", argv[2]);
        return 1;
    }
    bool tagged = std::strcmp(argv[1], "--tagged") == 0;
    NANDStatsContext context;
    bool parsed = tagged ? StorageProcParseBufferToCxt(context, buffer.data(), buffer.size())
                         : ParseBufferToCxt(context, buffer.data(), buffer.size());
    pf::Value info = parsed ? NANDInfoDictionaryFromContext(context) : NANDInfoErrorDictionary("Unable to parse buffer");
    for (const auto& [key, value] : info.dictionaryValue()) {
        if (value.isString()) std::printf("%s = \"%s\"\n", key.c_str(), value.stringValue().c_str());
        else std::printf("%s = %lld\n", key.c_str(), static_cast<long long>(value.intValue()));
    }
    return parsed ? 0 : 1;
}
