/*
 * Builds a BasicNode tree from expat's callbacks. parse hangs the document under an unnamed root,
 * and mCurrent follows the open element: down at a start tag, up at an end tag. A refusal stops
 * expat and makes parse return null.
 */
#include "vaz/vurozu-core/src/XML/ExpatParser.h"

#include "vaz/vurozu-core/src/XML/BasicNode.h"

#include <climits>

namespace duzuraz::xml {

ExpatParser::ExpatParser() : mParser(XML_ParserCreate(nullptr)) { reset(); }

ExpatParser::~ExpatParser() { XML_ParserFree(mParser); }

void ExpatParser::reset() {
    XML_ParserReset(mParser, nullptr);
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &ExpatParser::startElement, &ExpatParser::endElement);
    XML_SetCharacterDataHandler(mParser, &ExpatParser::characterData);
    XML_SetStartDoctypeDeclHandler(mParser, &ExpatParser::startDoctype);
    mRefused = false;
    mDepth = 0;
}

void ExpatParser::setNamespacePrefix(const std::string& key, const std::string& prefix) {
    mPrefixes[key] = prefix + ":";
}

std::unique_ptr<INode> ExpatParser::parse(const std::string& text) {
    auto root = std::make_unique<BasicNode>();
    mCurrent = root.get();
    // XML_Parse takes the length as an int, so longer texts are refused.
    bool ok = text.size() <= static_cast<size_t>(INT_MAX);
    if (ok) ok = XML_Parse(mParser, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    ok = ok && !mRefused;
    mCurrent = nullptr;
    // Readies the parser for the next document. It also clears mRefused, so `ok` must be settled
    // before.
    reset();
    if (!ok) return nullptr;
    return root;
}

void XMLCALL ExpatParser::startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<ExpatParser*>(data);
    // The document element has depth 1, so 512 levels pass and the 513th is refused.
    if (++self->mDepth > kMaximumDepth) {
        self->refuse();
        return;
    }
    INode::Attributes map;
    // The count covers names and values: two attributes give 4, with pairs at 0 and 2.
    const int specified = XML_GetSpecifiedAttributeCount(self->mParser);
    for (int i = 0; i + 1 < specified; i += 2) map[attributes[i]] = attributes[i + 1];
    auto node = std::make_shared<BasicNode>(name, map, std::string());
    self->mCurrent->addChild(node);
    self->mCurrent = node.get();
}

void XMLCALL ExpatParser::endElement(void* data, const XML_Char*) {
    auto* self = static_cast<ExpatParser*>(data);
    --self->mDepth;
    // The root has no parent, so mCurrent stays there and never becomes null.
    if (self->mCurrent->parentNode()) self->mCurrent = self->mCurrent->parentNode();
}

void XMLCALL ExpatParser::characterData(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<ExpatParser*>(data);
    // Text around child elements is joined: "<a>x<b/>y</a>" gives "xy".
    self->mCurrent->appendValue(text, static_cast<size_t>(length));
}

void XMLCALL ExpatParser::startDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ExpatParser*>(data)->refuse();
}

void ExpatParser::refuse() {
    mRefused = true;
    XML_StopParser(mParser, XML_FALSE);
}

}  // namespace duzuraz::xml
