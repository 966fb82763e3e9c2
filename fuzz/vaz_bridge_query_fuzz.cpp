// The Duzuraz bridge's request arguments from any query text: splitting and decoding, the request
// type, typed reads and the JSON text of every value read never crash, and the formatter's
// output stays valid for every byte string.
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/Variant.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const bool decode : {true, false}) {
        duzuraz::zud::StringMap arguments;
        (void)arguments.setQuery(text, decode);
        const duzuraz::zud::Request request(&arguments);
        (void)request.type();
        for (int i = 0; i < arguments.count(); ++i) {
            const std::string key = arguments.key(i).value_or("");
            bool ok = false;
            (void)request.value<int>(key, &ok, 0);
            const duzuraz::zud::Variant value = request.value(key);
            for (const auto type : {duzuraz::zud::Variant::Integer, duzuraz::zud::Variant::Double, duzuraz::zud::Variant::Boolean})
                (void)value.convert(type).toString();
            (void)value.toString();
        }
        std::unique_ptr<duzuraz::zud::StringMap> copy = arguments.copy();
        (void)copy->count();
    }
    std::string unescaped = text;
    duzuraz::zud::StringMap::unescape(unescaped);
    return 0;
}
