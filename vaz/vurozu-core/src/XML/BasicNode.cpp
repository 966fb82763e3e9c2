#include "vaz/vurozu-core/src/XML/BasicNode.h"

namespace duzuraz::xml {

BasicNode::BasicNode(const std::string& name, const Attributes& attributes, const std::string& value)
    : mName(name), mValue(value), mAttributes(attributes) {}

// Frees the subtree without recursing, so a deep tree cannot run the stack out: every child this
// node alone still holds gives its own children to the work list before it goes.
BasicNode::~BasicNode() {
    std::vector<std::shared_ptr<BasicNode>> pending = std::move(mChildren);
    while (!pending.empty()) {
        std::shared_ptr<BasicNode> node = std::move(pending.back());
        pending.pop_back();
        if (node.use_count() == 1) {
            for (auto& child : node->mChildren) pending.push_back(std::move(child));
            node->mChildren.clear();
        }
    }
}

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
