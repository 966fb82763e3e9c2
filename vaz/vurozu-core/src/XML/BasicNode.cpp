#include "vaz/vurozu-core/src/XML/BasicNode.h"

namespace duzuraz::xml {

BasicNode::BasicNode(const std::string& name, const Attributes& attributes, const std::string& value)
    : mName(name), mValue(value), mAttributes(attributes) {}

const INode* BasicNode::getChild(unsigned index) const {
    if (index >= mChildren.size()) return nullptr;
    return mChildren[index].get();
}

void BasicNode::addChild(const std::shared_ptr<BasicNode>& child) {
    if (!child) return;
    mChildren.push_back(child);
    child->mParent = this;
}

}  // namespace duzuraz::xml
