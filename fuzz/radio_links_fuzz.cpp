// Query strings and store links from any bytes: decoding a query never crashes and keeps only
// non-empty keys and values; a link mapped by a fixed rule is a radio URL or none.
#include "platform/base/Check.h"
#include "platform/base/Strings.h"
#include "radio/service/KRXRadioAdditions.h"
#include "radio/service/KRXRadioUtilites.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    pf::Value pairs = krx_queryToDict(text);
    for (const auto& [key, value] : pairs.dictionaryValue()) {
        PF_CHECK(!key.empty());
        PF_CHECK(value.isString() && !value.stringValue().empty());
        PF_CHECK(pf::isValidUTF8(value.stringValue()));
    }
    const pf::Value rules = pf::Value::array({pf::Value::dictionary(
        {{"scheme-mapping", pf::Value::dictionary({{"https", "lmsradio"}, {"http", "lmsradio"}})},
         {"host-patterns", pf::Value::array({"radio"})},
         {"path-patterns", pf::Value::array({"/station/", "(["})}})});
    pf::URL mapped = krx_lumoraStoreURLWithRules(pf::URL::URLWithString(text), [&] { return rules; });
    PF_CHECK(!mapped || KRXRadioUtilites::_isRadioScheme(mapped.scheme()));
    return 0;
}
