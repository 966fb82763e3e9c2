/*
 * Builds the header fields of store-front requests in layers: each function starts from the
 * dictionary of the one before it and adds its own fields, so a change to krxHeaders reaches all
 * three.
 */
#include "merchants/KRXStoreFrontStoreAdditions.h"

#include "platform/base/Format.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/ResolutionNormalization.h"
#include "platform/store/QVDevice.h"

// The parameter has no influence on the result. For "fr-CA" the language field becomes "fr-CA,
// fr;q=0.9, *;q=0.5", and for plain "fr" it is "fr, *;q=0.5".
pf::Value krxHeaders(const KRXStoreFront&) {
    std::string language = pf::systemLanguage();
    std::string accept = language;
    // A regional language also accepts its base language, then anything.
    if (size_t dash = language.find('-'); dash != std::string::npos) accept += ", " + language.substr(0, dash) + ";q=0.9";
    accept += ", *;q=0.5";
    return pf::Value::dictionary({
        {"Accept-Language", accept},
        {"X-Zelto-Software-Version", QVDevice::softwareVersion()},
        {"X-Zelto-Display-Resolution", pf::format("%dx%d", int(pf::ResolutionNormalization::screenWidth()),
                                                  int(pf::ResolutionNormalization::screenHeight()))},
    });
}

pf::Value commonHeaders(const KRXStoreFront& storeFront) {
    pf::Value headers = krxHeaders(storeFront);
    headers.setObjectForKey(QVDevice::currentDevice()->userAgent(), "User-Agent");
    return headers;
}

pf::Value storeHeadersDictionary(const KRXStoreFront& storeFront) {
    pf::Value headers = commonHeaders(storeFront);
    const pf::HTTPHeaderFields deviceFields = QVDevice::currentDevice()->storeFrontHeaders();
    // Added last, on top of the common fields.
    for (const auto& [name, value] : deviceFields.fields()) headers.setObjectForKey(value, name);
    return headers;
}
