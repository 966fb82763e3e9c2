#pragma once

#include <cstdint>

namespace duzuraz {

// The result codes of the whole Duzuraz client. DZErr_OK is success; failures are negative and
// grouped in four categories whose codes count up from the category base without gaps (a
// reserved position keeps its value but names nothing).
enum DZErrors : int32_t {
    DZErr_Category_Success = 0,
    DZErr_OK = 1,

    DZErr_Category_GenericError = static_cast<int32_t>(0xF0000000u),
    DZErr_Bad = static_cast<int32_t>(0xF0000001u),
    DZErr_NoMemory = static_cast<int32_t>(0xF0000002u),
    DZErr_NotImplemented = static_cast<int32_t>(0xF0000003u),
    DZErr_NotFound = static_cast<int32_t>(0xF0000004u),
    DZErr_BadParameter = static_cast<int32_t>(0xF0000005u),
    DZErr_FileNotOpened = static_cast<int32_t>(0xF0000006u),
    DZErr_DeadLock = static_cast<int32_t>(0xF0000007u),
    DZErr_Uninitialized_Mutex = static_cast<int32_t>(0xF0000008u),
    DZErr_InvalidAccess = static_cast<int32_t>(0xF0000009u),
    DZErr_Thread_NotStarted = static_cast<int32_t>(0xF000000Au),
    DZErr_Thread_NotFound = static_cast<int32_t>(0xF000000Bu),
    DZErr_ArrayOutofBoundary = static_cast<int32_t>(0xF000000Cu),
    DZErr_Interrupted = static_cast<int32_t>(0xF000000Du),
    DZErr_TimedOut = static_cast<int32_t>(0xF000000Eu),
    DZErr_WaitingSelf = static_cast<int32_t>(0xF000000Fu),
    DZErr_EmptyList = static_cast<int32_t>(0xF0000010u),
    DZErr_EndOfFile = static_cast<int32_t>(0xF0000011u),
    DZErr_IOError = static_cast<int32_t>(0xF0000012u),
    DZErr_MessageQueueFull = static_cast<int32_t>(0xF0000013u),
    DZErr_MessageQueueEmpty = static_cast<int32_t>(0xF0000014u),
    DZErr_NoReplyPort = static_cast<int32_t>(0xF0000015u),
    DZErr_EndOfStream = static_cast<int32_t>(0xF0000016u),
    DZErr_Rebuffer = static_cast<int32_t>(0xF0000017u),
    DZErr_ASFDataError = static_cast<int32_t>(0xF0000018u),
    DZErr_ASFSkipData = static_cast<int32_t>(0xF0000019u),
    DZErr_CMDWhileWaitingEOS = static_cast<int32_t>(0xF000001Au),
    DZErr_OtherFilmInProgress = static_cast<int32_t>(0xF000001Bu),
    DZErr_NoFilmInProgress = static_cast<int32_t>(0xF000001Cu),
    DZErr_InvalidStateTransition = static_cast<int32_t>(0xF000001Eu),
    DZErr_MalformedData = static_cast<int32_t>(0xF000001Fu),
    DZErr_Repeat = static_cast<int32_t>(0xF0000020u),
    DZErr_ZADOResponseFailed = static_cast<int32_t>(0xF0000021u),
    DZErr_ZADOStaleCredentials = static_cast<int32_t>(0xF0000022u),
    DZErr_ZADOResponseParseFailure = static_cast<int32_t>(0xF0000023u),
    DZErr_ZADOResponseCryptoFailure = static_cast<int32_t>(0xF0000024u),
    DZErr_Stop = static_cast<int32_t>(0xF0000025u),
    DZErr_NotAllowed = static_cast<int32_t>(0xF0000026u),
    DZErr_Skip = static_cast<int32_t>(0xF0000027u),
    DZErr_DuplicateEntry = static_cast<int32_t>(0xF0000028u),
    DZErr_Pending = static_cast<int32_t>(0xF0000029u),
    DZErr_InvalidBookmark = static_cast<int32_t>(0xF000002Au),
    DZErr_SkipToNextKeyFrame = static_cast<int32_t>(0xF000002Bu),
    DZErr_NotActive = static_cast<int32_t>(0xF000002Cu),
    DZErr_NetworkError = static_cast<int32_t>(0xF000002Du),
    DZErr_HTTPErrorCode = static_cast<int32_t>(0xF000002Eu),
    DZErr_DNSTimedOut = static_cast<int32_t>(0xF000002Fu),
    DZErr_ConnRefused = static_cast<int32_t>(0xF0000030u),
    DZErr_ConnReset = static_cast<int32_t>(0xF0000031u),
    DZErr_Internal = static_cast<int32_t>(0xF0000032u),
    DZErr_SSLFailure = static_cast<int32_t>(0xF0000033u),
    DZErr_SSLUntrusted = static_cast<int32_t>(0xF0000034u),
    DZErr_SSLExpired = static_cast<int32_t>(0xF0000035u),
    DZErr_SSLNoCipher = static_cast<int32_t>(0xF0000036u),
    DZErr_SSLCrlOcsp = static_cast<int32_t>(0xF0000037u),
    DZErr_Uninitialized = static_cast<int32_t>(0xF0000038u),
    DZErr_NotReady = static_cast<int32_t>(0xF0000039u),
    DZErr_Aborted = static_cast<int32_t>(0xF000003Au),

    DZErr_Category_McError = static_cast<int32_t>(0xF0010000u),
    DZErr_MC_AuthFailure = static_cast<int32_t>(0xF0010001u),
    DZErr_MC_AuthFailureZADO = static_cast<int32_t>(0xF0010002u),
    DZErr_MC_InitStreamFailure = static_cast<int32_t>(0xF0010003u),
    DZErr_MC_StreamSetIncomplete = static_cast<int32_t>(0xF0010004u),
    DZErr_MC_OpenDeviceFailure = static_cast<int32_t>(0xF0010005u),
    DZErr_MC_DevicePlaybackError = static_cast<int32_t>(0xF0010009u),
    DZErr_MC_ConnectionFailure = static_cast<int32_t>(0xF001000Bu),
    DZErr_MC_HttpServerError = static_cast<int32_t>(0xF001000Cu),
    DZErr_MC_HttpClientError = static_cast<int32_t>(0xF001000Du),
    DZErr_MC_ContentNotAvailable = static_cast<int32_t>(0xF001000Eu),
    DZErr_MC_SubtitleFailure = static_cast<int32_t>(0xF001000Fu),
    DZErr_MC_HeartbeatFailure = static_cast<int32_t>(0xF0010010u),

    DZErr_Category_ZadoError = static_cast<int32_t>(0xF0020000u),
    DZErr_MC_ZADO_NonRecoverableError = static_cast<int32_t>(0xF0020001u),
    DZErr_MC_ZADO_PotentiallyRecoverableError = static_cast<int32_t>(0xF0020002u),
    DZErr_MC_ZADO_CustomError = static_cast<int32_t>(0xF0020003u),
    DZErr_MC_ZADO_RegistrationRequired = static_cast<int32_t>(0xF0020004u),
    DZErr_MC_ZADO_CTicketRenewalRequired = static_cast<int32_t>(0xF0020005u),
    DZErr_MC_ZADO_ImpossibleImpossibility = static_cast<int32_t>(0xF0020007u),
    DZErr_MC_ZADO_GetNewCredentials = static_cast<int32_t>(0xF0020008u),
    DZErr_MC_ZADO_UnsupportedVersion = static_cast<int32_t>(0xF0020009u),
    DZErr_MC_ZADO_SecondaryCredentialsRenewalRequired = static_cast<int32_t>(0xF002000Au),
    DZErr_MC_ZADO_AbortPlayback = static_cast<int32_t>(0xF002000Bu),
    DZErr_MC_ZADO_StaleCredentials = static_cast<int32_t>(0xF002000Cu),
    DZErr_MC_ZADO_Exception = static_cast<int32_t>(0xF002000Du),

    DZErr_Category_DeviceAccountError = static_cast<int32_t>(0xF0030000u),
    DZErr_DeviceAccount_InvalidKey = static_cast<int32_t>(0xF0030001u),
    DZErr_DeviceAccount_NoCurrentKey = static_cast<int32_t>(0xF0030002u),
    DZErr_DeviceAccount_TooManyAccounts = static_cast<int32_t>(0xF0030003u),
    DZErr_ZADOInvalidRedirect = static_cast<int32_t>(0xF0030004u),
    DZErr_MC_NoCDN = static_cast<int32_t>(0xF0030005u),
    DZErr_MC_NoManifest = static_cast<int32_t>(0xF0030006u),
    DZErr_MC_TrackHasNoStreams = static_cast<int32_t>(0xF0030007u),
    DZErr_MC_NullObject = static_cast<int32_t>(0xF0030008u),
    DZErr_MC_NoDownloadables = static_cast<int32_t>(0xF0030009u),
    DZErr_MC_ObjectIncorrectClassType = static_cast<int32_t>(0xF003000Au),
    DZErr_MC_NoAudioMetadata = static_cast<int32_t>(0xF003000Bu),
    DZErr_MC_NoStreamHeader = static_cast<int32_t>(0xF003000Cu),
};

class DZErrName {
public:
    // The code's name as written in the enumeration, or "" for a reserved or unknown value. The
    // text is static.
    static const char* lookup(DZErrors code);
};

}  // namespace duzuraz
