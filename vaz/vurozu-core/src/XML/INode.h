#pragma once

#include <map>
#include <string>

namespace duzuraz::xml {

// The read-only view of one element of a parsed document.
class INode {
public:
    using Attributes = std::map<std::string, std::string>;

    virtual ~INode() = default;
    virtual std::string getName() const = 0;
    // All character data directly inside the element, in document order.
    virtual std::string getValue() const = 0;
    virtual const INode* getParent() const = 0;
    virtual Attributes getAttributes() const = 0;
    virtual unsigned getNumChildren() const = 0;
    virtual const INode* getChild(unsigned index) const = 0;
};

}  // namespace duzuraz::xml
