#pragma once

#include "mediacore/runtime/LMTypes.h"

struct LMTunerCategoryList;
struct LMTunerStationList;

// How the internet-radio data client (client type 8) takes the directory's results that the
// media core reports through its callback. A list handed over is the client's own: it frees it
// (LMSourceInfoListFree, LMTunerStationListFree). A failure comes with no list.
class KRXInternetRadioResultsInterface {
public:
    virtual void categoriesLoadedWithStatus(LMTunerCategoryList* categories, OSStatus status) = 0;
    virtual void stationsLoadedWithStatus(LMTunerStationList* stations, OSStatus status) = 0;

protected:
    ~KRXInternetRadioResultsInterface() = default;
};
