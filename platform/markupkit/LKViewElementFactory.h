#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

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
    const LKViewElementClass& classForElementName(const std::string& name) const;
    int64_t elementTypeForElementName(const std::string& name) const;

    // The view element of a document element and of everything below it; span children are part
    // of their text. URL properties resolve against `documentURL`.
    pf::Ref<LKViewElement> viewElementForNode(_xmlNode* node, const pf::URL& documentURL) const;

private:
    struct Registration {
        const LKViewElementClass* cls;
        int64_t type;
    };
    mutable std::mutex _lock;
    std::map<std::string, Registration> _registrations;
};
