#include "mediacore/library/LMKindDescription.h"

#include "mediacore/library/LMTrackLocation.h"

OSStatus LMTrackLocationGetKindDescription(LMTrackLocation* location, UniChar* ustr) {
    if (!ustr) return kLMParamErr;
    ustr[0] = 0;
    return LMTrackLocationIsValid(location) ? kLMNoErr : kLMParamErr;
}
