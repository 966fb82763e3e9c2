#include "Duzuraz/DuzurazVazObject.h"

#include "Duzuraz/DuzurazFacadeAPI.h"
#include "Duzuraz/URLEncode.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"

namespace {

// The bridge reads only the query; scheme and host just make it a URL.
constexpr const char* kRequestURLBase = "velorn://bridge";

std::string objectPath(const std::optional<std::string>& object) {
    return object ? "vizo." + *object : std::string("vizo");
}

}  // namespace

void DuzurazVazObject::setPropertyPropertyValue(const std::optional<std::string>& object, const std::string& property,
                                                const pf::Value& value) {
    std::string text;
    if (value.isString()) {
        text = value.stringValue();
    } else if (std::optional<std::string> json = pf::JSONStringWithObject(value)) {
        text = std::move(*json);
    } else {
        return;  // Nothing the bridge could read.
    }
    const std::string path = object && *object != "vizo" ? objectPath(object) : "vizo";
    post("object=" + path + "&property=" + property + "&value=" + urlEncodeByReplacingPercentEscapesUsingEncoding(text));
}

void DuzurazVazObject::invokeMethodArgs(const std::optional<std::string>& object, const std::string& method,
                                        const pf::Value& args) {
    std::string query = "object=" + objectPath(object) + "&method=" + method;
    for (const auto& [name, value] : args.dictionaryValue())
        if (value.isString()) query += "&" + name + "=" + urlEncodeByReplacingPercentEscapesUsingEncoding(value.stringValue());
    post(query);
}

void DuzurazVazObject::post(const std::optional<std::string>& query) {
    if (!query) return;
    const pf::URL url = pf::URL::URLWithString(std::string(kRequestURLBase) + "?" + *query);
    if (!url) return;
    DuzurazFacadeAPI::sharedInstance()->invoke(url);
}
