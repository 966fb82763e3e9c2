/*
 * Defines the methods of the doubles that receive lists and requests: a tuner delivery is noted
 * and its list freed, while a request has only its kind noted.
 */
#include "tests/sharing/SharingTestSupport.h"

#include "mediacore/radiotuner/LMTunerLists.h"
#include "mediacore/runtime/LMServerInterface.h"

namespace shtest {

void InternetRadioClientDouble::categoriesLoadedWithStatus(LMTunerCategoryList* categories, OSStatus status) {
    // The count is copied before the free below, so a delivery stays readable once its list is
    // gone.
    deliveries.push_back({"categories", categories != nullptr, categories ? categories->count : 0, status});
    LMSourceInfoListFree(categories);
}

void InternetRadioClientDouble::stationsLoadedWithStatus(LMTunerStationList* stations, OSStatus status) {
    deliveries.push_back({"stations", stations != nullptr, stations ? stations->count : 0, status});
    LMTunerStationListFree(stations);
}

void RecordingDAAPHandler::handleDAAPRequest(KRXServerRequest* request) {
    kinds.push_back(LMServerRequestGetKind(request));
}

void RecordingDACPHandler::handleDACPRequest(KRXServerRequest* request) {
    kinds.push_back(LMServerRequestGetKind(request));
}

}  // namespace shtest
