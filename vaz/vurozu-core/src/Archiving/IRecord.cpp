#include "vaz/vurozu-core/src/Archiving/IRecord.h"

namespace duzuraz::archiving {

std::string Entity::getAttribute(const std::string& name) const {
    auto it = attributes.find(name);
    return it == attributes.end() ? std::string() : it->second;
}

}  // namespace duzuraz::archiving
