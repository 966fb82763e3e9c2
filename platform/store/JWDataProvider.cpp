#include "platform/store/JWDataProvider.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVErrors.h"

namespace {

pf::Ref<pf::Error> dataError(const char* what) {
    return pf::Error::withDescription(JWErrorDomain, JWErrorCodeDataError, what);
}

}  // namespace

pf::Value JWDataProvider::outputForData(const pf::Bytes& data, pf::Ref<pf::Error>*) { return pf::Value(data); }

pf::Value JWPropertyListDataProvider::outputForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) {
    pf::Value plist = pf::propertyListWithData(data);
    if (plist.isNull()) pf::setError(error, dataError("The store's answer is not a property list."));
    return plist;
}

pf::Value JWJSONDataProvider::outputForData(const pf::Bytes& data, pf::Ref<pf::Error>* error) {
    auto json = pf::JSONObjectWithData(data);
    if (!json) {
        pf::setError(error, dataError("The store's answer is not JSON."));
        return {};
    }
    return *json;
}
