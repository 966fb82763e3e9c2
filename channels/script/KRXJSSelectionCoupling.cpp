/*
 * Walks from a script context to its feed document and on to that document's controller, and
 * answers weakly when the controller can take a selection.
 */
#include "channels/script/KRXJSSelectionCoupling.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/screens/KRXSelectionCoupling.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXJSContext.h"

// A null at any step, the document, its controller or the cast, ends in the same null answer.
pf::IWeak<KRXSelectionCoupling> KRXJSSelectionCouplingOfContext(const KRXJSContext& context) {
    pf::Ref<KRXFeedDocument> document = context.feedDocument();
    pf::IRef<KRXUpdatable> page = document ? document->feedController() : nullptr;
    auto* coupling = dynamic_cast<KRXSelectionCoupling*>(page.get());
    if (!coupling) return nullptr;
    // The strong reference pairs the page's own object with the cast pointer, so the weak one
    // follows the page's lifetime.
    return pf::IWeak<KRXSelectionCoupling>(pf::IRef<KRXSelectionCoupling>(page.object(), coupling));
}
