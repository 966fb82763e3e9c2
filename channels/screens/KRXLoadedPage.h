#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

class GXMerchant;
class KRXFeedDocument;
class KRXURLDocument;

// What a channel screen's own request for a page or a preview brought back: the store's property
// list, or a page document built from the response. Reading logs a document that fails to build
// ("Validation Error", "Script Error" or "Parse Error" in the URL) and marks it failed.
struct KRXLoadedPage {
    bool isPropertyList = false;
    pf::Value propertyList;
    pf::Ref<KRXFeedDocument> document;
    bool failed = false;

    // A document for the URL and merchant, with the URL kept as its loaded metadata; not started.
    static pf::Ref<KRXURLDocument> startLoading(const std::string& url, const pf::Ref<GXMerchant>& merchant,
                                                bool completeOnMainThread);
    // Builds the page document, which runs its head scripts: off the main thread.
    static KRXLoadedPage read(const KRXURLDocument& document, const std::string& url);
};
