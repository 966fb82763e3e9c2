/*
 * Turns parser events into selector strings and passes them to the two virtual perform methods,
 * which a subclass overrides. Text pieces collect in one buffer that an end handler reads through
 * characters() and that is emptied once the handler is done.
 */
#include "media/trailers/GXBaseParserDelegate.h"

#include "platform/base/Strings.h"

namespace {

std::string capitalisedFirstLetter(const std::string& name) {
    if (name.empty()) return name;
    std::string formed = name;
    // Only a to z change, and only in first place: "movieinfo" gives "Movieinfo", while
    // "movieInfo" gives "MovieInfo", a different selector.
    if (formed[0] >= 'a' && formed[0] <= 'z') formed[0] = char(formed[0] - 'a' + 'A');
    return formed;
}

}  // namespace

GXBaseParserDelegate::GXBaseParserDelegate() = default;
GXBaseParserDelegate::~GXBaseParserDelegate() = default;

std::string GXBaseParserDelegate::startSelectorForElementNameNamespaceURI(const std::string& elementName,
                                                                          const std::string&) {
    return "start" + capitalisedFirstLetter(elementName) + "WithAttributes:";
}

std::string GXBaseParserDelegate::endSelectorForElementNameNamespaceURI(const std::string& elementName,
                                                                        const std::string&) {
    return "end" + capitalisedFirstLetter(elementName);
}

void GXBaseParserDelegate::parserDidStartElement(pf::XMLParser&, const std::string& elementName,
                                                 const std::string& namespaceURI, const std::string&,
                                                 const pf::Value& attributes) {
    pf::Ref<GXBaseParserDelegate> protectedThis(this);
    (void)performStartSelector(startSelectorForElementNameNamespaceURI(elementName, namespaceURI), attributes);
}

void GXBaseParserDelegate::parserDidEndElement(pf::XMLParser&, const std::string& elementName,
                                               const std::string& namespaceURI, const std::string&) {
    // Keeps this object alive if the handler drops the last other reference, since the buffer is
    // still written afterwards.
    pf::Ref<GXBaseParserDelegate> protectedThis(this);
    (void)performEndSelector(endSelectorForElementNameNamespaceURI(elementName, namespaceURI));
    // Has to follow the handler, which reads the text; it also runs for elements without a
    // handler, so their text does not leak into the next one.
    _characters.reset();
}

void GXBaseParserDelegate::parserFoundCharacters(pf::XMLParser&, const std::string& characters) {
    if (_ignoreCharacters) return;
    // Text may come in pieces: "Red " and then "Sky" are gathered as "Red Sky".
    if (!_characters) _characters = characters;
    else _characters->append(characters);
}

std::optional<std::string> GXBaseParserDelegate::characters() const {
    if (!_characters || !_trimWhitespace) return _characters;
    // Trims a copy, so the buffer keeps its spaces; text of spaces alone gives an empty string,
    // not none.
    return pf::trim(*_characters);
}
