#include "mediacore/runtime/LMBundleFunctions.h"

#include "platform/base/Value.h"

// This system's foundation has no framework bundles and no classic localization codes, so the
// look-ups always find nothing; callers then take their fallbacks (the Accept-Language builder
// uses the locale names as they are).
pf::Value LMPFBundleCreateForSystemFramework(int16_t, uint32_t, const pf::Value&) { return {}; }

bool LMPFBundleGetLocalizationInfoForLocalization(const pf::Value&, int16_t* languageCode, int16_t* regionCode,
                                                  int16_t* scriptCode, uint32_t* stringEncoding) {
    if (languageCode) *languageCode = 0;
    if (regionCode) *regionCode = 0;
    if (scriptCode) *scriptCode = 0;
    if (stringEncoding) *stringEncoding = 0;
    return false;
}

pf::Value LMPFBundleCopyLocalizationForLocalizationInfo(int16_t, int16_t, int16_t, uint32_t) { return {}; }
