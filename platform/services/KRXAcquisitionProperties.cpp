/*
 * Holds the values of one store acquisition. The buy parameters and bag key are fixed at
 * construction, while the token, dsid and user agent start empty and are filled in through
 * setters; the description shows the bag key alone.
 */
#include "platform/services/KRXAcquisitionProperties.h"

#include "platform/base/Format.h"

pf::Ref<KRXAcquisitionProperties> KRXAcquisitionProperties::acquisitionPropertiesWithBuyParamsUrlbagKey(
    std::string buyParams, std::string urlbagKey) {
    return pf::make<KRXAcquisitionProperties>(std::move(buyParams), std::move(urlbagKey));
}

KRXAcquisitionProperties::KRXAcquisitionProperties(std::string buyParams, std::string urlbagKey)
    : _buyParams(std::move(buyParams)), _urlbagKey(std::move(urlbagKey)) {}

KRXAcquisitionProperties::~KRXAcquisitionProperties() = default;

std::string KRXAcquisitionProperties::description() const {
    // The buy parameters name the offer; the token and account stay out of logs.
    return pf::format("<KRXAcquisitionProperties bag key \"%s\">", _urlbagKey.c_str());
}
