// The configuration document reader over any bytes: never a crash, and every document read, well
// formed or not, applies to the facade.
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/ConfigParser.h"
#include "Duzuraz/Duzuraz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ConfigParser parser;
    (void)parser.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parser.builtinConfig()) __builtin_trap();
    (void)parser.dumpTags();
    Duzuraz::sharedInstance()->applyBuiltinConfig(parser.builtinConfig());
    return 0;
}
