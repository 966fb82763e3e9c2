#pragma once

#include "vaz/vurozu-core/src/XML/IXmlParser.h"

#include <expat.h>

#include <string>
#include <vector>

namespace duzuraz::xml {

// Pretty-prints a document for the log: one element per line, four spaces per level. Nothing is
// escaped again, so the result is for reading, not for parsing.
class BasicXmlFormatter : public IXmlFormatter {
public:
    BasicXmlFormatter();
    ~BasicXmlFormatter() override;
    BasicXmlFormatter(const BasicXmlFormatter&) = delete;
    BasicXmlFormatter& operator=(const BasicXmlFormatter&) = delete;

    std::string format(const std::string& text) override;
    void reset();

private:
    struct Entry {
        bool hasElements = false;
        bool hasText = false;
    };
    static void XMLCALL startElement(void* data, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL endElement(void* data, const XML_Char* name);
    static void XMLCALL characterData(void* data, const XML_Char* text, int length);
    static void XMLCALL startDoctype(void* data, const XML_Char* name, const XML_Char* systemId,
                                     const XML_Char* publicId, int hasInternalSubset);
    void indent(int depth);

    std::string mOutput;
    XML_Parser mParser;
    int mDepth = 0;
    std::vector<Entry> mStack;
};

}  // namespace duzuraz::xml
