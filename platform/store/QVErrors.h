#pragma once

#include <cstdint>

// Error domains of the store services. The two operation domains share one table of codes.
inline constexpr const char* JWErrorDomain = "JWErrorDomain";
inline constexpr const char* QVErrorDomain = "QVErrorDomain";
inline constexpr const char* QVServerErrorDomain = "QVServerErrorDomain";

enum : int64_t {
    JWErrorCodeDataError = 2,
    JWErrorCodeURLError = 3,
    JWErrorCodeAuthenticationError = 4,
    JWErrorCodeCredentialsError = 5,
    JWErrorCodeFileError = 7,
    JWErrorCodeHashMismatchError = 8,
    JWErrorCodeDownloadDoneError = 9,
    JWErrorCodePurchaseError = 13,
    JWErrorCodeSecurityError = 14,
    JWErrorCodeContentProtectionError = 15,
    JWErrorCodeUserCancelled = 16,
    JWErrorCodeMediaItemParseFailed = 17,
    JWErrorCodeTokenError = 18,
    JWErrorCodeSimulatorDenied = 20,
    QVErrorCodeInvalidDeviceTypeError = 101,
    QVErrorCodeNetworkTooSlowError = 102,
    QVErrorCodeNotEnoughDiskSpaceError = 103,
    QVErrorCodeSoftwareCapabilitiesError = 104,
    QVErrorCodeSystemVersionError = 105,
    QVErrorCodeNotAvailable = 106,
    QVErrorCodeAccessDenied = 107,
    QVErrorCodeUnknownEntity = 108,
    QVErrorCodeConnectionError = 109,
    QVErrorCodeNotConnectedError = 110,
    QVErrorCodeInvalidResponse = 111,
    QVErrorCodeDatabaseError = 112,
    QVErrorCodeIncompatibleApplication = 113,
    QVErrorCodeMissingZeltoID = 114,
    QVErrorCodeCannotTerminateApplication = 115,
    QVErrorCodeMissingItemID = 116,
    QVErrorCodeMissingDownloadKind = 117,
    QVErrorCodeMissingMetadata = 118,
    QVErrorCodeMissingAccountID = 119,
    QVErrorCodeDuplicatePurchase = 120,
    QVErrorCodeInterrupted = 121,
    QVErrorCodeSAPError = 122,
    QVErrorCodeHandlerConflict = 123,
};

// Codes of the store server's own answers.
enum : int64_t {
    QVServerErrorCodeAccountMissing = 1001,
    QVServerErrorCodeSecureTokenMissing = 1003,
    QVServerErrorCodeWeakTokenMissing = 1004,
    // Sign-in answers: the account needs its second factor after the password, or a new password.
    QVServerErrorCodeSecondFactorRequired = -23024,
    QVServerErrorCodePasswordResetRequired = -5000,
    // A wrong account name or password.
    QVServerErrorCodeInvalidCredentials = -5001,
};
