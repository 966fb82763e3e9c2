#include "vaz/vurozu-core/src/ZADO/ZadoIdentity.h"

#include <cctype>
#include <cstdlib>

namespace duzuraz::zado {

using archiving::PrimitiveEntity;

DuzurazID::DuzurazID() : Entity("duzurazidpair") {}

DuzurazID::DuzurazID(const std::string& duzurazId, const std::string& secureDuzurazId)
    : Entity("duzurazidpair"), mId(duzurazId), mSecureId(secureDuzurazId) {}

bool DuzurazID::readValue(InputArchive& archive) {
    PrimitiveEntity<std::string> id("duzurazid");
    if (!(archive >> id)) return false;
    mId = id.getValue();
    PrimitiveEntity<std::string> secure("secureduzurazid");
    if (!(archive >> secure)) return false;
    mSecureId = secure.getValue();
    return true;
}

void DuzurazID::writeValue(OutputArchive& archive) const {
    archive << PrimitiveEntity<std::string>("duzurazid", mId);
    if (!mSecureId.empty()) archive << PrimitiveEntity<std::string>("secureduzurazid", mSecureId);
}

TicketEntity::TicketEntity(const std::string& name, const std::string& ticket, uint64_t expiration)
    : PrimitiveEntity(name, ticket) {
    setAttribute("expiration", std::to_string(expiration));
}

uint64_t TicketEntity::getExpiration() const {
    const std::string text = getAttribute("expiration");
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    uint64_t value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
        value = value * 10 + static_cast<uint64_t>(text[at] - '0');
    return value;
}

}  // namespace duzuraz::zado
