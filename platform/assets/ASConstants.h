/*
 * Fixes the strings and numbers that asset code shares when it names asset types, reads catalogue
 * entries, reports progress and builds errors. There is no logic here, but the values act as a
 * contract: a key is found by its text and a state or error by its number, so both sides of an
 * exchange have to use the same constant. Being inline constexpr, each has a single definition
 * however many sources include the header.
 */
#pragma once

#include <cstdint>

// Names of the downloadable-asset framework: asset types, attribute and state keys, operations,
// download options and the error codes of ASErrorDomain.

inline constexpr const char* kASAssetTypeSoftwareUpdate = "com.zelto.assets.SoftwareUpdate";
// The string constants are plain character pointers, so == between two of them compares addresses;
// go through std::string or std::string_view to match text that was read from a catalogue or a
// dictionary.
inline constexpr const char* kASAssetTypeSoftwareUpdateBrain = "com.zelto.assets.SoftwareUpdateBrain";

// Catalogue entry attributes the framework itself reads.
inline constexpr const char* ASAttributeDownloadSize = "_DownloadSize";
inline constexpr const char* ASAttributeUnarchivedSize = "_UnarchivedSize";
inline constexpr const char* ASAttributeInstallationSize = "_InstallationSize";
inline constexpr const char* ASAttributePayloadURL = "_PayloadURL";
inline constexpr const char* ASAttributePayloadSHA256 = "_PayloadSHA256";
inline constexpr const char* ASAttributeBrainURL = "_BrainURL";
inline constexpr const char* ASAttributeBrainSHA256 = "_BrainSHA256";
inline constexpr const char* ASAttributeBrainSize = "_BrainSize";

// Asset states.
inline constexpr int64_t kASAssetStateNotPresent = 0;
inline constexpr int64_t kASAssetStateInstalled = 1;
inline constexpr int64_t kASAssetStateDownloading = 2;
// The state numbers are not contiguous (0, 1, 2, then 5), so they can't serve as array indexes or
// be tested as a range.
inline constexpr int64_t kASAssetStateQueued = 5;

// Progress state dictionary.
inline constexpr const char* ASStateOperation = "ASStateOperation";
inline constexpr const char* ASStateOperationProgress = "ASStateOperationProgress";
inline constexpr const char* ASStateOperationEstimatedTimeRemaining = "ASStateOperationEstimatedTimeRemaining";

inline constexpr const char* ASOperationWaitingToDownload = "ASOperationWaitingToDownload";
inline constexpr const char* ASOperationDownloadQueued = "ASOperationDownloadQueued";
inline constexpr const char* ASOperationDownloadingAsset = "ASOperationDownloadingAsset";
inline constexpr const char* ASOperationDownloadPaused = "ASOperationDownloadPaused";
inline constexpr const char* ASOperationVerifyingAsset = "ASOperationVerifyingAsset";
inline constexpr const char* ASOperationUnarchivingAsset = "ASOperationUnarchivingAsset";
inline constexpr const char* ASOperationStalled = "ASOperationStalled";
inline constexpr const char* ASOperationCompleted = "ASOperationCompleted";

// Download options (booleans).
inline constexpr const char* ASDownloadOptionPauseBeforeUnarchiving = "ASDownloadOptionPauseBeforeUnarchiving";
inline constexpr const char* ASDownloadOptionUseStreamingZip = "ASDownloadOptionUseStreamingZip";

// Seconds without a byte after which a download counts as stalled.
inline constexpr double kASStallInterval = 60;

inline constexpr const char* ASErrorDomain = "ASErrorDomain";
// A code has meaning only together with ASErrorDomain, so test the domain before the number. The
// codes have gaps as well (1, 11, 14, then 20 to 29).
inline constexpr int64_t kASErrorNoLocalData = 1;
inline constexpr int64_t kASErrorCancelled = 11;
inline constexpr int64_t kASErrorInsufficientSpace = 14;
inline constexpr int64_t kASErrorNoServerURL = 20;
inline constexpr int64_t kASErrorInsecureURL = 21;
inline constexpr int64_t kASErrorCatalogueUnavailable = 22;
inline constexpr int64_t kASErrorCatalogueSignatureRefused = 23;
inline constexpr int64_t kASErrorCatalogueMalformed = 24;
inline constexpr int64_t kASErrorDownloadFailed = 25;
inline constexpr int64_t kASErrorDigestMismatch = 26;
inline constexpr int64_t kASErrorArchiveRefused = 27;
inline constexpr int64_t kASErrorBusy = 28;
inline constexpr int64_t kASErrorNotPaused = 29;
