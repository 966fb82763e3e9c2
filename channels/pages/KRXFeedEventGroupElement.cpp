#include "channels/pages/KRXFeedEventGroupElement.h"

#include "channels/pages/KRXFeedDocument.h"

pf::Ref<pf::Object> KRXFeedEventGroupElement::ownerDocumentObject() const {
    return ownerDocument();
}
