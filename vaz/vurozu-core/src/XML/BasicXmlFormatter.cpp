/*
 * Rewrites XML as indented text with expat. format feeds the whole text to the parser, whose
 * callbacks append to mOutput; mStack has one entry per open element, and mDepth equals its size.
 * The entries decide how each end tag is written.
 */
#include "vaz/vurozu-core/src/XML/BasicXmlFormatter.h"

#include <climits>

namespace duzuraz::xml {

BasicXmlFormatter::BasicXmlFormatter() : mParser(XML_ParserCreate(nullptr)) { reset(); }

BasicXmlFormatter::~BasicXmlFormatter() { XML_ParserFree(mParser); }

void BasicXmlFormatter::reset() {
    mOutput.clear();
    mDepth = 0;
    mStack.clear();
    // Resetting an expat parser drops its handlers and user data, so they are set again below.
    XML_ParserReset(mParser, nullptr);
    XML_SetUserData(mParser, this);
    XML_SetElementHandler(mParser, &BasicXmlFormatter::startElement, &BasicXmlFormatter::endElement);
    XML_SetCharacterDataHandler(mParser, &BasicXmlFormatter::characterData);
    XML_SetStartDoctypeDeclHandler(mParser, &BasicXmlFormatter::startDoctype);
}

std::string BasicXmlFormatter::format(const std::string& text) {
    reset();
    if (text.size() <= static_cast<size_t>(INT_MAX))
        (void)XML_Parse(mParser, text.data(), static_cast<int>(text.size()), XML_TRUE);  // partial output stands
    return mOutput;
}

void BasicXmlFormatter::indent(int depth) {
    mOutput += '\n';
    mOutput.append(static_cast<size_t>(4 * depth), ' ');
}

void XMLCALL BasicXmlFormatter::startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* self = static_cast<BasicXmlFormatter*>(data);
    std::string pieces;
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
        pieces += ' ';
        pieces += attributes[i];
        pieces += "=\"";
        pieces += attributes[i + 1];
        pieces += '"';
    }
    // The first element gets no line break. "<a><b>x</b></a>" becomes "<a>", then "<b>x</b>"
    // indented by 4, then "</a>" on its own line.
    if (self->mDepth > 0) {
        self->indent(self->mDepth);
        self->mStack.back().hasElements = true;
    }
    self->mOutput += '<';
    self->mOutput += name;
    self->mOutput += pieces;
    self->mOutput += '>';
    self->mStack.push_back(Entry());
    ++self->mDepth;
}

void XMLCALL BasicXmlFormatter::endElement(void* data, const XML_Char* name) {
    auto* self = static_cast<BasicXmlFormatter*>(data);
    if (self->mStack.empty()) return;
    --self->mDepth;
    const Entry entry = self->mStack.back();
    self->mStack.pop_back();
    if (entry.hasElements || entry.hasText) {
        // Only child elements put the end tag on a new line; after plain text it follows directly.
        if (entry.hasElements) self->indent(self->mDepth);
        self->mOutput += "</";
        self->mOutput += name;
        self->mOutput += '>';
    } else if (!self->mOutput.empty()) {
        // Nothing was written since the start tag, so its '>' is replaced: "<a>" becomes "<a/>".
        self->mOutput.pop_back();
        self->mOutput += "/>";
    }
}

void XMLCALL BasicXmlFormatter::characterData(void* data, const XML_Char* text, int length) {
    auto* self = static_cast<BasicXmlFormatter*>(data);
    // A lone line break is dropped and does not count as text.
    if (length == 1 && text[0] == '\n') return;
    self->mOutput.append(text, static_cast<size_t>(length));
    if (!self->mStack.empty()) self->mStack.back().hasText = true;
}

void XMLCALL BasicXmlFormatter::startDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    // The declaration precedes the first element, so the formatted result is empty.
    XML_StopParser(static_cast<BasicXmlFormatter*>(data)->mParser, XML_FALSE);
}

}  // namespace duzuraz::xml
