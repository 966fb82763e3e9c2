/*
 * Reads the main bundle's identifier, falling back to a fixed one when the entry is not a string
 * or is empty.
 */
#include "radio/service/KRXRadioServiceSupport.h"

#include "platform/foundation/Bundle.h"

std::string KRXRadioBundleIdentifier() {
    pf::Value identifier = pf::Bundle::mainBundle()->infoDictionary()["CFBundleIdentifier"];
    return identifier.isString() && !identifier.stringValue().empty() ? identifier.stringValue() : "com.zelto.vimmera";
}
