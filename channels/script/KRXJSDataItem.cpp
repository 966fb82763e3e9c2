#include "channels/script/KRXJSDataItem.h"

#include "channels/script/KRXJSDataClientNames.h"
#include "channels/script/KRXJSDataCollectionInterface.h"

pf::Value KRXJSDataItem::concreteValueForProperty(const std::string& property) const {
    return KRXJSDataClientNames::valueForProperty(_dictionary, property, true);
}

pf::Value KRXJSDataCollection::concreteValueForProperty(const std::string& property) const {
    return KRXJSDataClientNames::valueForProperty(_dictionary, property, false);
}

void KRXJSDataCollection::installMaker() {
    KRXJSDataCollectionInterface::setMaker([](const pf::Value& dictionary, const pf::Ref<KRXDataClient>& client) -> pf::Ref<pf::Object> {
        return pf::make<KRXJSDataCollection>(client, dictionary);
    });
}
