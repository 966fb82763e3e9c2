#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <string_view>

class KRXXMLDocument;
struct _xmlDoc;
struct _xmlSchema;

// A W3C XML schema. It is parsed once and then only read, so one schema serves validations on
// several threads at once; each validation has a context of its own.
class KRXXMLSchema final : public pf::Object {
public:
    // Null with an error of KRXXMLErrorDomain when the bytes are not a usable schema (code 1 when
    // they are not well formed, 3 for a DOCTYPE, 5 when the schema itself is broken). The schema
    // may not include or import others: nothing is loaded from outside.
    [[nodiscard]] static pf::Ref<KRXXMLSchema> initWithSchemaDataError(std::string_view data,
                                                                       pf::Ref<pf::Error>* error);

    // False with code 2 (the first violation in the user info) when the document breaks the schema.
    [[nodiscard]] bool validateDocumentError(const KRXXMLDocument& document,
                                             pf::Ref<pf::Error>* error) const;

    // Takes over both: the schema may point into the document it was read from.
    KRXXMLSchema(_xmlSchema* schema, _xmlDoc* schemaDocument);

private:
    ~KRXXMLSchema() override;

    _xmlSchema* _schema;
    _xmlDoc* _schemaDocument;
};
