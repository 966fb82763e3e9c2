// Advertising as far as the client needs it before the advertising engine exists: the fields are
// kept and nothing is reported.
#include "radio/service/KRXRadioDataClient.h"

#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataQuery.h"

std::optional<pf::Bytes> KRXRadioDataClient::_heartBeatTokenData() { return std::nullopt; }

void KRXRadioDataClient::_initializeAdEngine() {}

void KRXRadioDataClient::_setAdmoraEngineEnabledForceOperation(bool enabled, bool force) {
    _admoraEngineEnabledInternal = enabled;
}

void KRXRadioDataClient::_reportTileImpressionWithStationTimeStamp(const pf::Ref<KRXDataCollection>& station,
                                                                   pf::Date timeStamp) {}
void KRXRadioDataClient::_updateAdActivity() {}
void KRXRadioDataClient::_setAdOptInStatus(bool optedIn) { _admoraAdsOptedInStatus = optedIn; }
std::optional<std::string> KRXRadioDataClient::_admoraIdentifier() { return std::nullopt; }
void KRXRadioDataClient::_resetAdmoraIdentifier() {}
void KRXRadioDataClient::_updateUserData() {}
