/*
 * Keeps the first libxml2 message of one run together with its line number, then turns both into a
 * pf::Error when the caller asks for one.
 */
#include "platform/services/KRXXMLErrorCollector.h"

#include "platform/services/KRXXMLDocument.h"

#include <libxml/xmlerror.h>

void KRXXMLErrorCollector::collect(void* context, _xmlError* error) {
    auto* self = static_cast<KRXXMLErrorCollector*>(context);
    // The first message is the cause; later ones mostly follow from it.
    if (!self || !error || !self->message.empty()) return;
    self->message = error->message ? error->message : "";
    // libxml2 ends its messages with a newline, which would otherwise show in the description. A
    // message of nothing but spaces and newlines becomes empty, so the next report still gets its
    // turn.
    while (!self->message.empty() && (self->message.back() == '\n' || self->message.back() == ' '))
        self->message.pop_back();
    self->line = error->line;
}

pf::Ref<pf::Error> KRXXMLErrorCollector::errorWithCode(int64_t code, const char* fallback) const {
    pf::Value info = pf::Value::dictionary();
    info.setObjectForKey(pf::Value(message.empty() ? std::string(fallback) : message),
                         pf::PFLocalizedDescriptionKey);
    // libxml2 counts lines from 1, so 0 means no line is known and the key is left out.
    if (line > 0) info.setObjectForKey(pf::Value(line), KRXXMLErrorLineKey);
    return pf::Error::errorWithDomainCodeUserInfo(KRXXMLErrorDomain, code, std::move(info));
}
