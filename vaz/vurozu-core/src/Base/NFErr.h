#pragma once

#include <cstdint>

namespace duzuraz {

// The result codes of the whole Duzuraz client. NFErr_OK is success; failures are negative and
// grouped in four categories whose codes count up from the category base without gaps (a
// reserved position keeps its value but names nothing).
enum NFErrors : int32_t {
    NFErr_Category_Success = 0,
    NFErr_OK = 1,

    NFErr_Category_GenericError = static_cast<int32_t>(0xF0000000u),
    NFErr_Bad = static_cast<int32_t>(0xF0000001u),
    NFErr_NoMemory = static_cast<int32_t>(0xF0000002u),
    NFErr_NotImplemented = static_cast<int32_t>(0xF0000003u),
    NFErr_NotFound = static_cast<int32_t>(0xF0000004u),
    NFErr_BadParameter = static_cast<int32_t>(0xF0000005u),
    NFErr_FileNotOpened = static_cast<int32_t>(0xF0000006u),
    NFErr_DeadLock = static_cast<int32_t>(0xF0000007u),
    NFErr_Uninitialized_Mutex = static_cast<int32_t>(0xF0000008u),
    NFErr_InvalidAccess = static_cast<int32_t>(0xF0000009u),
    NFErr_Thread_NotStarted = static_cast<int32_t>(0xF000000Au),
    NFErr_Thread_NotFound = static_cast<int32_t>(0xF000000Bu),
    NFErr_ArrayOutofBoundary = static_cast<int32_t>(0xF000000Cu),
    NFErr_Interrupted = static_cast<int32_t>(0xF000000Du),
    NFErr_TimedOut = static_cast<int32_t>(0xF000000Eu),
    NFErr_WaitingSelf = static_cast<int32_t>(0xF000000Fu),
    NFErr_EmptyList = static_cast<int32_t>(0xF0000010u),
    NFErr_EndOfFile = static_cast<int32_t>(0xF0000011u),
    NFErr_IOError = static_cast<int32_t>(0xF0000012u),
    NFErr_MessageQueueFull = static_cast<int32_t>(0xF0000013u),
    NFErr_MessageQueueEmpty = static_cast<int32_t>(0xF0000014u),
    NFErr_NoReplyPort = static_cast<int32_t>(0xF0000015u),
    NFErr_EndOfStream = static_cast<int32_t>(0xF0000016u),
    NFErr_Rebuffer = static_cast<int32_t>(0xF0000017u),
    NFErr_ASFDataError = static_cast<int32_t>(0xF0000018u),
    NFErr_ASFSkipData = static_cast<int32_t>(0xF0000019u),
    NFErr_CMDWhileWaitingEOS = static_cast<int32_t>(0xF000001Au),
    NFErr_OtherFilmInProgress = static_cast<int32_t>(0xF000001Bu),
    NFErr_NoFilmInProgress = static_cast<int32_t>(0xF000001Cu),
    NFErr_InvalidStateTransition = static_cast<int32_t>(0xF000001Eu),
    NFErr_MalformedData = static_cast<int32_t>(0xF000001Fu),
    NFErr_Repeat = static_cast<int32_t>(0xF0000020u),
    NFErr_ZADOResponseFailed = static_cast<int32_t>(0xF0000021u),
    NFErr_ZADOStaleCredentials = static_cast<int32_t>(0xF0000022u),
    NFErr_ZADOResponseParseFailure = static_cast<int32_t>(0xF0000023u),
    NFErr_ZADOResponseCryptoFailure = static_cast<int32_t>(0xF0000024u),
    NFErr_Stop = static_cast<int32_t>(0xF0000025u),
    NFErr_NotAllowed = static_cast<int32_t>(0xF0000026u),
    NFErr_Skip = static_cast<int32_t>(0xF0000027u),
    NFErr_DuplicateEntry = static_cast<int32_t>(0xF0000028u),
    NFErr_Pending = static_cast<int32_t>(0xF0000029u),
    NFErr_InvalidBookmark = static_cast<int32_t>(0xF000002Au),
    NFErr_SkipToNextKeyFrame = static_cast<int32_t>(0xF000002Bu),
    NFErr_NotActive = static_cast<int32_t>(0xF000002Cu),
    NFErr_NetworkError = static_cast<int32_t>(0xF000002Du),
    NFErr_HTTPErrorCode = static_cast<int32_t>(0xF000002Eu),
    NFErr_DNSTimedOut = static_cast<int32_t>(0xF000002Fu),
    NFErr_ConnRefused = static_cast<int32_t>(0xF0000030u),
    NFErr_ConnReset = static_cast<int32_t>(0xF0000031u),
    NFErr_Internal = static_cast<int32_t>(0xF0000032u),
    NFErr_SSLFailure = static_cast<int32_t>(0xF0000033u),
    NFErr_SSLUntrusted = static_cast<int32_t>(0xF0000034u),
    NFErr_SSLExpired = static_cast<int32_t>(0xF0000035u),
    NFErr_SSLNoCipher = static_cast<int32_t>(0xF0000036u),
    NFErr_SSLCrlOcsp = static_cast<int32_t>(0xF0000037u),
    NFErr_Uninitialized = static_cast<int32_t>(0xF0000038u),
    NFErr_NotReady = static_cast<int32_t>(0xF0000039u),
    NFErr_Aborted = static_cast<int32_t>(0xF000003Au),

    NFErr_Category_McError = static_cast<int32_t>(0xF0010000u),
    NFErr_MC_AuthFailure = static_cast<int32_t>(0xF0010001u),
    NFErr_MC_AuthFailureZADO = static_cast<int32_t>(0xF0010002u),
    NFErr_MC_InitStreamFailure = static_cast<int32_t>(0xF0010003u),
    NFErr_MC_StreamSetIncomplete = static_cast<int32_t>(0xF0010004u),
    NFErr_MC_OpenDeviceFailure = static_cast<int32_t>(0xF0010005u),
    NFErr_MC_DevicePlaybackError = static_cast<int32_t>(0xF0010009u),
    NFErr_MC_ConnectionFailure = static_cast<int32_t>(0xF001000Bu),
    NFErr_MC_HttpServerError = static_cast<int32_t>(0xF001000Cu),
    NFErr_MC_HttpClientError = static_cast<int32_t>(0xF001000Du),
    NFErr_MC_ContentNotAvailable = static_cast<int32_t>(0xF001000Eu),
    NFErr_MC_SubtitleFailure = static_cast<int32_t>(0xF001000Fu),
    NFErr_MC_HeartbeatFailure = static_cast<int32_t>(0xF0010010u),

    NFErr_Category_ZadoError = static_cast<int32_t>(0xF0020000u),
    NFErr_MC_ZADO_NonRecoverableError = static_cast<int32_t>(0xF0020001u),
    NFErr_MC_ZADO_PotentiallyRecoverableError = static_cast<int32_t>(0xF0020002u),
    NFErr_MC_ZADO_CustomError = static_cast<int32_t>(0xF0020003u),
    NFErr_MC_ZADO_RegistrationRequired = static_cast<int32_t>(0xF0020004u),
    NFErr_MC_ZADO_CTicketRenewalRequired = static_cast<int32_t>(0xF0020005u),
    NFErr_MC_ZADO_ImpossibleImpossibility = static_cast<int32_t>(0xF0020007u),
    NFErr_MC_ZADO_GetNewCredentials = static_cast<int32_t>(0xF0020008u),
    NFErr_MC_ZADO_UnsupportedVersion = static_cast<int32_t>(0xF0020009u),
    NFErr_MC_ZADO_SecondaryCredentialsRenewalRequired = static_cast<int32_t>(0xF002000Au),
    NFErr_MC_ZADO_AbortPlayback = static_cast<int32_t>(0xF002000Bu),
    NFErr_MC_ZADO_StaleCredentials = static_cast<int32_t>(0xF002000Cu),
    NFErr_MC_ZADO_Exception = static_cast<int32_t>(0xF002000Du),

    NFErr_Category_DeviceAccountError = static_cast<int32_t>(0xF0030000u),
    NFErr_DeviceAccount_InvalidKey = static_cast<int32_t>(0xF0030001u),
    NFErr_DeviceAccount_NoCurrentKey = static_cast<int32_t>(0xF0030002u),
    NFErr_DeviceAccount_TooManyAccounts = static_cast<int32_t>(0xF0030003u),
    NFErr_ZADOInvalidRedirect = static_cast<int32_t>(0xF0030004u),
    NFErr_MC_NoCDN = static_cast<int32_t>(0xF0030005u),
    NFErr_MC_NoManifest = static_cast<int32_t>(0xF0030006u),
    NFErr_MC_TrackHasNoStreams = static_cast<int32_t>(0xF0030007u),
    NFErr_MC_NullObject = static_cast<int32_t>(0xF0030008u),
    NFErr_MC_NoDownloadables = static_cast<int32_t>(0xF0030009u),
    NFErr_MC_ObjectIncorrectClassType = static_cast<int32_t>(0xF003000Au),
    NFErr_MC_NoAudioMetadata = static_cast<int32_t>(0xF003000Bu),
    NFErr_MC_NoStreamHeader = static_cast<int32_t>(0xF003000Cu),
};

class NFErrName {
public:
    // The code's name as written in the enumeration, or "" for a reserved or unknown value. The
    // text is static.
    static const char* lookup(NFErrors code);
};

}  // namespace duzuraz
