#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/markupkit/LKViewElement.h"

namespace pf {
class URL;
}
struct LKViewElementClass;
struct _xmlNode;
class LKViewElement;

// Which class and element type stand for each element name. The shell registers its names once;
// a name nobody registered becomes a plain view element of type 0.
class LKViewElementFactory : public pf::Object {
public:
    static pf::Ref<LKViewElementFactory> sharedInstance();

    void registerClassForElementNameElementType(const LKViewElementClass& cls, const std::string& name,
                                                int64_t type);
    // Tests: the name is unregistered again.
    void removeRegistrationForElementName(const std::string& name);
    const LKViewElementClass& classForElementName(const std::string& name) const;
    int64_t elementTypeForElementName(const std::string& name) const;

    // What a view element shows of one document element: its name, type, attributes and text
    // (span children are part of the text). URL properties resolve against `documentURL`.
    LKViewElementContents contentsForNode(_xmlNode* node, const pf::URL& documentURL) const;
    // The element children that become view elements.
    static std::vector<_xmlNode*> viewChildrenOfNode(_xmlNode* node);

private:
    struct Registration {
        const LKViewElementClass* cls;
        int64_t type;
    };
    mutable std::mutex _lock;
    std::map<std::string, Registration> _registrations;
};
