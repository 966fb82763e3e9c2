#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <string_view>

class KRXXMLSchema;
class LKAppDocument;

// The schema documents are checked against before the shell shows them.
class LKDOMSchema : public pf::Object {
public:
    // Null when the data is not a usable schema.
    [[nodiscard]] static pf::Ref<LKDOMSchema> initWithSchemaData(std::string_view data);

    // False with the XML layer's error (code 2, the first violation) when the document breaks it.
    [[nodiscard]] bool validateDocumentError(const LKAppDocument& document, pf::Ref<pf::Error>* error) const;

    explicit LKDOMSchema(pf::Ref<KRXXMLSchema> schema);

private:
    pf::Ref<KRXXMLSchema> _schema;
};
