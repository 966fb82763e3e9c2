/*
 * Builds errors in the channel's domain; without a description, the user info stays a default-made
 * value.
 */
#include "youtube/ErrorYTAdditions.h"

pf::Ref<pf::Error> ytErrorWithCodeLocalizedDescription(int64_t code, const std::optional<std::string>& description) {
    pf::Value userInfo;
    if (description) userInfo = pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, *description}});
    return pf::make<pf::Error>(kYTErrorDomain, code, userInfo);
}
