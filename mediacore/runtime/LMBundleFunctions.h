#pragma once

#include "platform/base/Forward.h"

#include <cstdint>

// Foundation functions the media core looks up at run time because not every system has them.
// Each answers false or a null Value when its bundle or symbol is missing, and the next call
// looks again.

// The bundle `name` in a standard folder of a domain; null on any failure.
pf::Value LMPFBundleCreateForSystemFramework(int16_t domain, uint32_t folderType, const pf::Value& bundleName);
bool LMPFBundleGetLocalizationInfoForLocalization(const pf::Value& localization, int16_t* languageCode,
                                                  int16_t* regionCode, int16_t* scriptCode, uint32_t* stringEncoding);
pf::Value LMPFBundleCopyLocalizationForLocalizationInfo(int16_t languageCode, int16_t regionCode, int16_t scriptCode,
                                                        uint32_t stringEncoding);
