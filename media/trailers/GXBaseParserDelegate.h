#pragma once

#include "platform/base/Object.h"
#include "platform/foundation/XMLParser.h"

#include <optional>
#include <string>

// A general event-driven XML reader: each element start and end is handed to the handler its
// name selects ("start<Name>WithAttributes:" and "end<Name>", the first letter upper-cased), and
// the character data since the last element end is gathered for the end handlers. Subclasses
// answer only the handlers of their own table; elements without one are passed over.
class GXBaseParserDelegate : public pf::Object, public pf::XMLParserDelegate {
public:
    GXBaseParserDelegate();

    void parserDidStartElement(pf::XMLParser& parser, const std::string& elementName, const std::string& namespaceURI,
                               const std::string& qualifiedName, const pf::Value& attributes) override;
    void parserDidEndElement(pf::XMLParser& parser, const std::string& elementName, const std::string& namespaceURI,
                             const std::string& qualifiedName) override;
    void parserFoundCharacters(pf::XMLParser& parser, const std::string& characters) override;
    // Left empty on the box: the parser's own answer and error tell the caller that a parse failed.
    void parserParseErrorOccurred(pf::XMLParser&, const pf::Ref<pf::Error>&) override {}

    static std::string startSelectorForElementNameNamespaceURI(const std::string& elementName, const std::string& namespaceURI);
    static std::string endSelectorForElementNameNamespaceURI(const std::string& elementName, const std::string& namespaceURI);

    // The gathered text (trimmed when asked); none when nothing was gathered.
    std::optional<std::string> characters() const;
    void resetCharacters() { _characters.reset(); }
    bool trimWhitespace() const { return _trimWhitespace; }
    void setTrimWhitespace(bool trim) { _trimWhitespace = trim; }
    bool ignoreCharacters() const { return _ignoreCharacters; }
    void setIgnoreCharacters(bool ignore) { _ignoreCharacters = ignore; }

protected:
    ~GXBaseParserDelegate() override;
    // Runs the handler of that selector; false when the subclass has none.
    virtual bool performStartSelector(const std::string& selector, const pf::Value& attributes) { return false; }
    virtual bool performEndSelector(const std::string& selector) { return false; }

private:
    std::optional<std::string> _characters;
    bool _ignoreCharacters = false;
    bool _trimWhitespace = false;
};
