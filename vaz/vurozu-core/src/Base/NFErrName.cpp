#include "vaz/vurozu-core/src/Base/NFErr.h"

#include <iterator>

namespace duzuraz {

namespace {

// Index 0 is the category base itself; reserved positions are "".
const char* const kGenericNames[] = {
    "NFErr_Category_GenericError",
    "NFErr_Bad",
    "NFErr_NoMemory",
    "NFErr_NotImplemented",
    "NFErr_NotFound",
    "NFErr_BadParameter",
    "NFErr_FileNotOpened",
    "NFErr_DeadLock",
    "NFErr_Uninitialized_Mutex",
    "NFErr_InvalidAccess",
    "NFErr_Thread_NotStarted",
    "NFErr_Thread_NotFound",
    "NFErr_ArrayOutofBoundary",
    "NFErr_Interrupted",
    "NFErr_TimedOut",
    "NFErr_WaitingSelf",
    "NFErr_EmptyList",
    "NFErr_EndOfFile",
    "NFErr_IOError",
    "NFErr_MessageQueueFull",
    "NFErr_MessageQueueEmpty",
    "NFErr_NoReplyPort",
    "NFErr_EndOfStream",
    "NFErr_Rebuffer",
    "NFErr_ASFDataError",
    "NFErr_ASFSkipData",
    "NFErr_CMDWhileWaitingEOS",
    "NFErr_OtherFilmInProgress",
    "NFErr_NoFilmInProgress",
    "",
    "NFErr_InvalidStateTransition",
    "NFErr_MalformedData",
    "NFErr_Repeat",
    "NFErr_ZADOResponseFailed",
    "NFErr_ZADOStaleCredentials",
    "NFErr_ZADOResponseParseFailure",
    "NFErr_ZADOResponseCryptoFailure",
    "NFErr_Stop",
    "NFErr_NotAllowed",
    "NFErr_Skip",
    "NFErr_DuplicateEntry",
    "NFErr_Pending",
    "NFErr_InvalidBookmark",
    "NFErr_SkipToNextKeyFrame",
    "NFErr_NotActive",
    "NFErr_NetworkError",
    "NFErr_HTTPErrorCode",
    "NFErr_DNSTimedOut",
    "NFErr_ConnRefused",
    "NFErr_ConnReset",
    "NFErr_Internal",
    "NFErr_SSLFailure",
    "NFErr_SSLUntrusted",
    "NFErr_SSLExpired",
    "NFErr_SSLNoCipher",
    "NFErr_SSLCrlOcsp",
    "NFErr_Uninitialized",
    "NFErr_NotReady",
    "NFErr_Aborted",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kMcNames[] = {
    "NFErr_Category_McError",
    "NFErr_MC_AuthFailure",
    "NFErr_MC_AuthFailureZADO",
    "NFErr_MC_InitStreamFailure",
    "NFErr_MC_StreamSetIncomplete",
    "NFErr_MC_OpenDeviceFailure",
    "",
    "",
    "",
    "NFErr_MC_DevicePlaybackError",
    "",
    "NFErr_MC_ConnectionFailure",
    "NFErr_MC_HttpServerError",
    "NFErr_MC_HttpClientError",
    "NFErr_MC_ContentNotAvailable",
    "NFErr_MC_SubtitleFailure",
    "NFErr_MC_HeartbeatFailure",
    "",
    "",
    "",
    "",
    "",
    "",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kZadoNames[] = {
    "NFErr_Category_ZadoError",
    "NFErr_MC_ZADO_NonRecoverableError",
    "NFErr_MC_ZADO_PotentiallyRecoverableError",
    "NFErr_MC_ZADO_CustomError",
    "NFErr_MC_ZADO_RegistrationRequired",
    "NFErr_MC_ZADO_CTicketRenewalRequired",
    "",
    "NFErr_MC_ZADO_ImpossibleImpossibility",
    "NFErr_MC_ZADO_GetNewCredentials",
    "NFErr_MC_ZADO_UnsupportedVersion",
    "NFErr_MC_ZADO_SecondaryCredentialsRenewalRequired",
    "NFErr_MC_ZADO_AbortPlayback",
    "NFErr_MC_ZADO_StaleCredentials",
    "NFErr_MC_ZADO_Exception",
};

// Index 0 is the category base itself; reserved positions are "".
const char* const kDeviceAccountNames[] = {
    "NFErr_Category_DeviceAccountError",
    "NFErr_DeviceAccount_InvalidKey",
    "NFErr_DeviceAccount_NoCurrentKey",
    "NFErr_DeviceAccount_TooManyAccounts",
    "NFErr_ZADOInvalidRedirect",
    "NFErr_MC_NoCDN",
    "NFErr_MC_NoManifest",
    "NFErr_MC_TrackHasNoStreams",
    "NFErr_MC_NullObject",
    "NFErr_MC_NoDownloadables",
    "NFErr_MC_ObjectIncorrectClassType",
    "NFErr_MC_NoAudioMetadata",
    "NFErr_MC_NoStreamHeader",
};

}  // namespace

const char* NFErrName::lookup(NFErrors code) {
    if (code == NFErr_Category_Success) return "NFErr_Category_Success";
    if (code == NFErr_OK) return "NFErr_OK";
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
