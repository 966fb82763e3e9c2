#include "merchants/KRXSubtitleStylesDocumentLoader.h"

#include "merchants/KRXURLDocument.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"

void KRXSubtitleStylesDocumentLoader::loadStylesAtURLCompletion(const pf::URL& url, Completion completion) {
    pf::Ref<KRXURLDocument> document = KRXURLDocument::documentWithURLRequestForMerchant(pf::URLRequest(url), nullptr);
    document->setShouldCompleteOnMainThread(true);
    // The loading document keeps itself alive; the block must not keep it too.
    pf::Weak<KRXURLDocument> weakDocument(document.get());
    document->loadWithReponseBlock([weakDocument, completion] {
        pf::Ref<KRXURLDocument> loaded = weakDocument.strongRef();
        if (!loaded) return;
        // A document loads whatever the server answered, a failure status too.
        pf::Ref<pf::Error> error = loaded->error();
        answer(completion, error, loaded->statusCode(), error ? pf::Value() : loaded->propertyList());
    });
}

void KRXSubtitleStylesDocumentLoader::install() {
    static KRXSubtitleStylesDocumentLoader loader;
    HNSubtitleStylesLoader::setShared(&loader);
}
