#pragma once

// Keys of an asset's playbackMetadata dictionary, shared by assets, players and the video cache.
// Each key's text is its own name.

// Gapless playback of the item (numbers, in frames).
inline constexpr const char* GXMediaAssetMetadataGaplessHeuristicInfo = "GXMediaAssetMetadataGaplessHeuristicInfo";
inline constexpr const char* GXMediaAssetMetadataGaplessEncodingDelay = "GXMediaAssetMetadataGaplessEncodingDelay";
inline constexpr const char* GXMediaAssetMetadataGaplessEncodingDrain = "GXMediaAssetMetadataGaplessEncodingDrain";
inline constexpr const char* GXMediaAssetMetadataGaplessDuration = "GXMediaAssetMetadataGaplessDuration";
inline constexpr const char* GXMediaAssetMetadataGaplessLastPacketsResync = "GXMediaAssetMetadataGaplessLastPacketsResync";
// Extra HTTP request headers for every media request (a dictionary).
inline constexpr const char* GXMediaAssetMetadataHTTPHeaders = "GXMediaAssetMetadataHTTPHeaders";
// Whether the item was sent to the box wirelessly (a Boolean).
inline constexpr const char* GXMediaAssetMetadataIsOlvent = "GXMediaAssetMetadataIsOlvent";

// Read when the player builds its item.
inline constexpr const char* GXMediaAssetMetadataAllowP2P = "GXMediaAssetMetadataAllowP2P";
inline constexpr const char* kGXMediaAssetMetadataTLSIdentity = "kGXMediaAssetMetadataTLSIdentity";
inline constexpr const char* kGXMediaAssetMetadataTLSPSK = "kGXMediaAssetMetadataTLSPSK";
inline constexpr const char* GXMediaAssetInheritURIQueryComponentFromReferencingURIKey = "GXMediaAssetInheritURIQueryComponentFromReferencingURIKey";
inline constexpr const char* GXMediaAssetMetadataOptimizeDownloadForHighLatency = "GXMediaAssetMetadataOptimizeDownloadForHighLatency";
inline constexpr const char* GXMediaAssetAlternativeConfigurationOptionsKey = "GXMediaAssetAlternativeConfigurationOptionsKey";
inline constexpr const char* kGXMediaAssetReferenceRestrictions = "kGXMediaAssetReferenceRestrictions";
inline constexpr const char* GXMediaAssetMetadataLikelyToKeepUpTriggerLive = "GXMediaAssetMetadataLikelyToKeepUpTriggerLive";
inline constexpr const char* GXMediaAssetMetadataDownloadKey = "GXMediaAssetMetadataDownloadKey";

// Written by the player from the stream's own metadata.
inline constexpr const char* GXMediaAssetPreMidPostRollInfo = "GXMediaAssetPreMidPostRollInfo";
inline constexpr const char* UnskippableRanges = "UnskippableRanges";
// The record class GXMediaAssetSkipInfo holds the name itself, so this key carries a suffix.
inline constexpr const char* GXMediaAssetSkipInfoKey = "GXMediaAssetSkipInfo";
inline constexpr const char* GXMediaAssetAdvisoryInfo = "GXMediaAssetAdvisoryInfo";
inline constexpr const char* GXMediaAssetUpNextStartTime = "GXMediaAssetUpNextStartTime";
inline constexpr const char* GXMediaAssetWatchedTime = "GXMediaAssetWatchedTime";
inline constexpr const char* GXMediaAssetFeatureStartTime = "GXMediaAssetFeatureStartTime";
inline constexpr const char* GXMediaAssetFeatureDuration = "GXMediaAssetFeatureDuration";
inline constexpr const char* GXMediaAssetRatingImageURL = "GXMediaAssetRatingImageURL";
inline constexpr const char* GXMediaAssetRatingTag = "GXMediaAssetRatingTag";
inline constexpr const char* GXMediaAssetShowRatingsOverlay = "GXMediaAssetShowRatingsOverlay";

// Written by a channel's video asset: the item's identity at its service (the system player hands
// these on to the now-playing information).
inline constexpr const char* GXMediaAssetExternalAssetID = "GXMediaAssetExternalAssetID";
inline constexpr const char* KRXAssetChannelID = "KRXAssetChannelID";
inline constexpr const char* KRXAssetExternalServiceID = "KRXAssetExternalServiceID";
inline constexpr const char* KRXAssetIndefiniteDuration = "KRXAssetIndefiniteDuration";
