/*
 * A tree element that can be changed while the tree is built and is read through INode afterwards.
 * Parents hold their children by shared pointer and children point back with a plain one, which
 * avoids ownership cycles.
 */
#pragma once

#include "vaz/vurozu-core/src/XML/INode.h"

#include <memory>
#include <vector>

namespace duzuraz::xml {

class BasicNode : public INode {
public:
    BasicNode() = default;
    BasicNode(const std::string& name, const Attributes& attributes, const std::string& value);
    ~BasicNode() override;
    BasicNode(const BasicNode&) = delete;
    BasicNode& operator=(const BasicNode&) = delete;

    std::string getName() const override { return mName; }
    std::string getValue() const override { return mValue; }
    const INode* getParent() const override { return mParent; }
    Attributes getAttributes() const override { return mAttributes; }
    unsigned getNumChildren() const override { return static_cast<unsigned>(mChildren.size()); }
    const INode* getChild(unsigned index) const override;

    void setValue(const std::string& value) { mValue = value; }
    // Adds to the value, since an element's text can arrive in several pieces.
    void appendValue(const char* text, size_t length) { mValue.append(text, length); }
    void addChild(const std::shared_ptr<BasicNode>& child);
    BasicNode* parentNode() const { return mParent; }

private:
    std::string mName;
    std::string mValue;
    // Set by the parent's addChild; null for a root or an unattached node.
    BasicNode* mParent = nullptr;
    std::vector<std::shared_ptr<BasicNode>> mChildren;
    Attributes mAttributes;
};

}  // namespace duzuraz::xml
