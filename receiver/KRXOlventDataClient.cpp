/*
 * Provides one shared data client, made and connected on first use, which reports its connection
 * complete as soon as it is asked to connect.
 */
#include "receiver/KRXOlventDataClient.h"

#include "platform/services/KRXDataProperties.h"

pf::Ref<KRXOlventDataClient> KRXOlventDataClient::olventDataClient() {
    static KRXOlventDataClient* client = [] {
        auto made = pf::make<KRXOlventDataClient>();
        made->connect();
        // The leaked reference keeps the client alive until the process exits.
        return made.leakRef();
    }();
    return pf::Ref<KRXOlventDataClient>(client);
}

KRXOlventDataClient::KRXOlventDataClient() : KRXDataClient("Olvent", kClientType) {}

bool KRXOlventDataClient::supportsProperty(const std::string& property) const {
    return property != kKRXDataPropertyIsMediaAvailable;
}

void KRXOlventDataClient::concreteDataClientConnect() { connectionCompletedWithStatus(2); }
