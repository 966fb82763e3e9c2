// Keyboard layout files from any bytes: reading, filtering (with and without a base key) and
// turning chunks into glyphs never crash, and every glyph has a type and a name.
#include "platform/base/Check.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "ui/textentry/GXKeyboardLayoutData.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Ref<pf::Error> error;
    const pf::Value file =
        pf::propertyListWithData(std::string_view(reinterpret_cast<const char*>(data), size), &error);
    if (error) return 0;
    const auto label = [](const std::string& key) { return "<" + key + ">"; };
    const auto image = [](const std::string& imageName, const std::string&) { return pf::Value(imageName); };
    const std::string base = "a";
    for (const std::string* baseKey : {static_cast<const std::string*>(nullptr), &base}) {
        for (bool removeSwitch : {false, true}) {
            const pf::Value filtered = GXFilterKeyboardData(file, baseKey, removeSwitch);
            if (filtered.isNull()) continue;
            PF_CHECK(filtered.isDictionary());
            for (const auto& glyph : GXGlyphsForKeyboardData(filtered, label, image).arrayValue()) {
                PF_CHECK(glyph["GlyphType"].isString());
                PF_CHECK(glyph["GlyphName"].isString());
            }
        }
    }
    return 0;
}
