#pragma once

#include "platform/base/Object.h"

#include <string>

class KRXFeedElement;
class KRXFeedMerchant;
class KRXXMLElement;

// What the factory's table holds for a name: the class operation that builds that element class.
using KRXFeedElementClass = pf::Ref<KRXFeedElement> (*)(const KRXXMLElement& element,
                                                        const pf::Ref<KRXFeedMerchant>& merchant,
                                                        KRXFeedElement* parent);

// Builds page elements by XML element name (matched whole and case-sensitively) from one
// process-wide table.
class KRXFeedElementFactory {
public:
    // Null, silently, for a name the table does not hold.
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);
    // Adds an entry or replaces the entry of that name.
    static void addElementClassForKey(KRXFeedElementClass elementClass, const std::string& name);

    KRXFeedElementFactory() = delete;
};
