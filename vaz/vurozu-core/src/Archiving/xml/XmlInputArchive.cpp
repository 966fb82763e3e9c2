#include "vaz/vurozu-core/src/Archiving/xml/XmlInputArchive.h"

#include "vaz/vurozu-core/src/Archiving/IRecord.h"
#include "vaz/vurozu-core/src/XML/INode.h"

namespace duzuraz::archiving::xml {

XmlInputArchive::XmlInputArchive(const duzuraz::xml::INode* node, const std::string& ns) : node(node), ns(ns) {
    initializeIndexVector(unread, node ? node->getNumChildren() : 0);
}

void XmlInputArchive::initializeIndexVector(std::vector<unsigned>& indexes, unsigned count) {
    indexes.clear();
    indexes.reserve(count);
    for (unsigned i = 0; i < count; ++i) indexes.push_back(i);
}

bool XmlInputArchive::currentText(std::string& text) const {
    if (consumed || !node) return false;
    text = node->getValue();
    return !text.empty();
}

bool XmlInputArchive::operator>>(signed char& value) {
    int wide = value;
    if (!readValue(wide)) return false;
    value = static_cast<signed char>(static_cast<unsigned>(wide) & 0xFF);
    return true;
}

bool XmlInputArchive::operator>>(unsigned char& value) {
    unsigned int wide = value;
    if (!readValue(wide)) return false;
    value = static_cast<unsigned char>(wide & 0xFF);
    return true;
}

bool XmlInputArchive::operator>>(std::string& value) {
    if (consumed || !node) return false;
    value = node->getValue();
    return true;
}

bool XmlInputArchive::operator>>(IRecord& record) {
    if (unread.empty() || !node) return false;
    const std::string wanted = ns.empty() ? record.getRecordName() : ns + ":" + record.getRecordName();
    for (auto it = unread.begin(); it != unread.end(); ++it) {
        const duzuraz::xml::INode* child = node->getChild(*it);
        if (!child || child->getName() != wanted) continue;
        unread.erase(it);
        record.setAttributes(child->getAttributes());

        const duzuraz::xml::INode* parent = node;
        std::vector<unsigned> parentUnread = std::move(unread);
        const bool parentConsumed = consumed;
        node = child;
        consumed = false;
        initializeIndexVector(unread, child->getNumChildren());

        const bool result = record.readValue(*this);

        node = parent;
        consumed = parentConsumed;
        unread = std::move(parentUnread);
        return result;
    }
    return false;
}

}  // namespace duzuraz::archiving::xml
