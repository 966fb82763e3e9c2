#pragma once

#include "vaz/vurozu-core/src/XML/IXmlParser.h"

#include <expat.h>

#include <map>

namespace duzuraz::xml {

class BasicNode;

// Parses documents into node trees, names as written (no namespace processing). Documents with
// a document type declaration are refused: replies never carry one, and refusing it leaves no
// room for entity expansion. Nesting deeper than kMaximumDepth is refused too: everything that
// walks a tree afterwards recurses.
class ExpatParser : public IXmlParser {
public:
    ExpatParser();
    ~ExpatParser() override;
    ExpatParser(const ExpatParser&) = delete;
    ExpatParser& operator=(const ExpatParser&) = delete;

    static constexpr size_t kMaximumDepth = 512;

    std::unique_ptr<INode> parse(const std::string& text) override;
    void setNamespacePrefix(const std::string& key, const std::string& prefix) override;
    void reset();

private:
    static void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL endElement(void* data, const XML_Char* name);
    static void XMLCALL characterData(void* data, const XML_Char* text, int length);
    static void XMLCALL startDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                                     const XML_Char* publicId, int hasInternalSubset);

    void refuse();

    XML_Parser mParser;
    BasicNode* mCurrent = nullptr;
    size_t mDepth = 0;
    bool mRefused = false;
    std::map<std::string, std::string> mPrefixes;
};

}  // namespace duzuraz::xml
