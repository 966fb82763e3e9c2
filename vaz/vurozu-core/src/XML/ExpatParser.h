#pragma once

#include "vaz/vurozu-core/src/XML/IXmlParser.h"

#include <expat.h>

#include <map>

namespace duzuraz::xml {

class BasicNode;

// Parses documents into node trees, names as written (no namespace processing). Documents with
// a document type declaration are refused: replies never carry one, and refusing it leaves no
// room for entity expansion.
class ExpatParser : public IXmlParser {
public:
    ExpatParser();
    ~ExpatParser() override;
    ExpatParser(const ExpatParser&) = delete;
    ExpatParser& operator=(const ExpatParser&) = delete;

    std::unique_ptr<INode> parse(const std::string& text) override;
    void setNamespacePrefix(const std::string& key, const std::string& prefix) override;
    void reset();

private:
    static void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL endElement(void* data, const XML_Char* name);
    static void XMLCALL characterData(void* data, const XML_Char* text, int length);
    static void XMLCALL startDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                                     const XML_Char* publicId, int hasInternalSubset);

    XML_Parser mParser;
    BasicNode* mCurrent = nullptr;
    bool mRefused = false;
    std::map<std::string, std::string> mPrefixes;
};

}  // namespace duzuraz::xml
