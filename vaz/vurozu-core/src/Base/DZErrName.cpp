#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <iterator>

namespace duzuraz {

namespace {

// Index 0 is the category base itself; reserved positions are "".
const char* const kGenericNames[] = {
    "DZErr_Category_GenericError",
    "DZErr_Bad",
    "DZErr_NoMemory",
    "DZErr_NotImplemented",
    "DZErr_NotFound",
    "DZErr_BadParameter",
    "DZErr_FileNotOpened",
    "DZErr_DeadLock",
    "DZErr_Uninitialized_Mutex",
    "DZErr_InvalidAccess",
    "DZErr_Thread_NotStarted",
    "DZErr_Thread_NotFound",
    "DZErr_ArrayOutofBoundary",
    "DZErr_Interrupted",
    "DZErr_TimedOut",
    "DZErr_WaitingSelf",
    "DZErr_EmptyList",
    "DZErr_EndOfFile",
    "DZErr_IOError",
    "DZErr_MessageQueueFull",
    "DZErr_MessageQueueEmpty",
    "DZErr_NoReplyPort",
    "DZErr_EndOfStream",
    "DZErr_Rebuffer",
    "DZErr_ASFDataError",
    "DZErr_ASFSkipData",
    "DZErr_CMDWhileWaitingEOS",
    "DZErr_OtherFilmInProgress",
    "DZErr_NoFilmInProgress",
    "",
    "DZErr_InvalidStateTransition",
    "DZErr_MalformedData",
    "DZErr_Repeat",
    "DZErr_ZADOResponseFailed",
    "DZErr_ZADOStaleCredentials",
    "DZErr_ZADOResponseParseFailure",
    "DZErr_ZADOResponseCryptoFailure",
    "DZErr_Stop",
    "DZErr_NotAllowed",
    "DZErr_Skip",
    "DZErr_DuplicateEntry",
    "DZErr_Pending",
    "DZErr_InvalidBookmark",
    "DZErr_SkipToNextKeyFrame",
    "DZErr_NotActive",
    "DZErr_NetworkError",
    "DZErr_HTTPErrorCode",
    "DZErr_DNSTimedOut",
    "DZErr_ConnRefused",
    "DZErr_ConnReset",
    "DZErr_Internal",
    "DZErr_SSLFailure",
    "DZErr_SSLUntrusted",
    "DZErr_SSLExpired",
    "DZErr_SSLNoCipher",
    "DZErr_SSLCrlOcsp",
    "DZErr_Uninitialized",
    "DZErr_NotReady",
    "DZErr_Aborted",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kMcNames[] = {
    "DZErr_Category_McError",
    "DZErr_MC_AuthFailure",
    "DZErr_MC_AuthFailureZADO",
    "DZErr_MC_InitStreamFailure",
    "DZErr_MC_StreamSetIncomplete",
    "DZErr_MC_OpenDeviceFailure",
    "",
    "",
    "",
    "DZErr_MC_DevicePlaybackError",
    "",
    "DZErr_MC_ConnectionFailure",
    "DZErr_MC_HttpServerError",
    "DZErr_MC_HttpClientError",
    "DZErr_MC_ContentNotAvailable",
    "DZErr_MC_SubtitleFailure",
    "DZErr_MC_HeartbeatFailure",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kZadoNames[] = {
    "DZErr_Category_ZadoError",
    "DZErr_MC_ZADO_NonRecoverableError",
    "DZErr_MC_ZADO_PotentiallyRecoverableError",
    "DZErr_MC_ZADO_CustomError",
    "DZErr_MC_ZADO_RegistrationRequired",
    "DZErr_MC_ZADO_CTicketRenewalRequired",
    "",
    "DZErr_MC_ZADO_ImpossibleImpossibility",
    "DZErr_MC_ZADO_GetNewCredentials",
    "DZErr_MC_ZADO_UnsupportedVersion",
    "DZErr_MC_ZADO_SecondaryCredentialsRenewalRequired",
    "DZErr_MC_ZADO_AbortPlayback",
    "DZErr_MC_ZADO_StaleCredentials",
    "DZErr_MC_ZADO_Exception",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kDeviceAccountNames[] = {
    "DZErr_Category_DeviceAccountError",
    "DZErr_DeviceAccount_InvalidKey",
    "DZErr_DeviceAccount_NoCurrentKey",
    "DZErr_DeviceAccount_TooManyAccounts",
    "DZErr_ZADOInvalidRedirect",
    "DZErr_MC_NoCDN",
    "DZErr_MC_NoManifest",
    "DZErr_MC_TrackHasNoStreams",
    "DZErr_MC_NullObject",
    "DZErr_MC_NoDownloadables",
    "DZErr_MC_ObjectIncorrectClassType",
    "DZErr_MC_NoAudioMetadata",
    "DZErr_MC_NoStreamHeader",
};

}  // namespace

const char* DZErrName::lookup(DZErrors code) {
    if (code == DZErr_Category_Success) return "DZErr_Category_Success";
    if (code == DZErr_OK) return "DZErr_OK";
    const uint32_t value = static_cast<uint32_t>(code);
    struct Range { uint32_t base; const char* const* names; uint32_t count; };
    const Range ranges[] = {
        {0xF0000000u, kGenericNames, static_cast<uint32_t>(std::size(kGenericNames))},
        {0xF0010000u, kMcNames, static_cast<uint32_t>(std::size(kMcNames))},
        {0xF0020000u, kZadoNames, static_cast<uint32_t>(std::size(kZadoNames))},
        {0xF0030000u, kDeviceAccountNames, static_cast<uint32_t>(std::size(kDeviceAccountNames))},
    };
    for (const Range& range : ranges) {
        if (value >= range.base && value - range.base < range.count) return range.names[value - range.base];
    }
    return "";
}

}  // namespace duzuraz
