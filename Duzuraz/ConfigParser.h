#pragma once

#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/DuzurazConfigProtocol.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct XML_ParserStruct;

// Reads one configuration document into a fresh BuiltinConfig and, when one is named, a custom
// configuration. Only element names and their text count: root, nesting and attributes do not.
// An element's own text is gathered from all its pieces (expat splits text at line breaks and
// references), trimmed of blanks, tabs and line breaks, and assigned once when the element ends;
// an element without text assigns nothing. One parser reads one document, on one thread.
class ConfigParser final {
public:
    // With a factory of the custom configuration, or none.
    explicit ConfigParser(DuzurazConfigClassRegistry::Factory customDuzurazConfigClass = nullptr);
    ~ConfigParser();
    ConfigParser(const ConfigParser&) = delete;
    ConfigParser& operator=(const ConfigParser&) = delete;

    // False for a document that is not well-formed; what was read before the fault stays.
    bool parse(std::string_view document);

    const pf::Ref<BuiltinConfig>& builtinConfig() const { return _builtinConfig; }
    const pf::IRef<DuzurazConfigProtocol>& customDuzurazConfig() const { return _customDuzurazConfig; }
    int parserDepth() const { return static_cast<int>(_open.size()); }
    // "tags!" and then one line per open element, "depth: name".
    std::string dumpTags() const;

    // The text as a value of that class: a text for strings and URLs, a number for numbers (a
    // float when the text holds ".", else its leading integer); none for no class.
    static pf::Value textToObject(const std::string& text, ParsableExecutable::ArgumentClass argumentClass);

private:
    struct OpenElement {
        std::string name;
        std::string text;
    };

    static void startElement(void* userData, const char* name, const char** attributes);
    static void endElement(void* userData, const char* name);
    static void charData(void* userData, const char* text, int length);
    void assign(const std::map<std::string, pf::Ref<ParsableExecutable>>& items, const std::string& tag,
                const std::string& text);

    XML_ParserStruct* _parser = nullptr;
    std::vector<OpenElement> _open;
    pf::Ref<BuiltinConfig> _builtinConfig;
    std::map<std::string, pf::Ref<ParsableExecutable>> _builtinConfigParsableItems;
    DuzurazConfigClassRegistry::Factory _customDuzurazConfigClass;
    pf::IRef<DuzurazConfigProtocol> _customDuzurazConfig;
    std::map<std::string, pf::Ref<ParsableExecutable>> _customDuzurazConfigParsableItems;
};
