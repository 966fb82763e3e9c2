/*
 * Prepares a channel screen's own page request and sorts the finished response into a property
 * list or a page document built by the feed factory. startLoading only sets the URL document up;
 * the caller starts it and hands it to read once it has loaded. A build error ends in a log line
 * and a page marked failed.
 */
#include "channels/screens/KRXLoadedPage.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Error.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

// Used only for the log line; every code other than 2 and 3 counts as a parse error.
const char* kindOfError(const pf::Error& error) {
    if (error.code() == 2) return "Validation Error";
    if (error.code() == 3) return "Script Error";
    return "Parse Error";
}

}  // namespace

pf::Ref<KRXURLDocument> KRXLoadedPage::startLoading(const std::string& url, const pf::Ref<GXMerchant>& merchant,
                                                    bool completeOnMainThread) {
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
    pf::Ref<KRXURLDocument> document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, merchant);
    document->setMetadataForKey(url, "music.store.control.loaded.metadata");
    document->setShouldCompleteOnMainThread(completeOnMainThread);
    return document;
}

KRXLoadedPage KRXLoadedPage::read(const KRXURLDocument& document, const std::string& url) {
    KRXLoadedPage page;
    pf::Value propertyList = document.propertyList();
    // A property list wins: the factory is not run, so document stays null and failed stays false.
    if (!propertyList.isNull()) {
        page.isPropertyList = true;
        page.propertyList = std::move(propertyList);
        return page;
    }
    pf::Ref<pf::Error> error;
    // The error decides, not a null result: a document that comes back along with an error is
    // dropped, so a failed page never carries one.
    page.document = KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(document, &error);
    if (error) {
        _KRXLog(3, kKRXFeedParserLog, "%@ in %@: %@", kindOfError(*error), url, error->localizedDescription());
        page.document = nullptr;
        page.failed = true;
    }
    return page;
}
