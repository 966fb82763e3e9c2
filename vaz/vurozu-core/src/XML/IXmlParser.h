#pragma once

#include "vaz/vurozu-core/src/XML/INode.h"

#include <memory>
#include <string>

namespace duzuraz::xml {

class IXmlParser {
public:
    virtual ~IXmlParser() = default;
    // The tree under an unnamed root whose first child is the document element; null when the
    // text is not a well-formed document.
    virtual std::unique_ptr<INode> parse(const std::string& text) = 0;
    virtual void setNamespacePrefix(const std::string& key, const std::string& prefix) = 0;
};

class IXmlFormatter {
public:
    virtual ~IXmlFormatter() = default;
    virtual std::string format(const std::string& text) = 0;
};

}  // namespace duzuraz::xml
