#pragma once

// The slideshow engine's option, attribute, effect and notification names: each value is its name.
#define SX_NAME(name) inline constexpr const char* name = #name

SX_NAME(kSXAuthoringLive);
SX_NAME(kSXAuthoringLiveMaxSlidePreload);
SX_NAME(kSXAuthoringLiveSlideIndex);
SX_NAME(kSXAuthoringUseLoopTransition);
SX_NAME(kSXAuthoringUseDefaultAudio);
SX_NAME(kSXAuthoringIntroEffectID);
SX_NAME(kSXAuthoringOutroEffectID);
SX_NAME(kSXAuthoringTransitionList);
SX_NAME(kSXAuthoringMinimumEffectDuration);
SX_NAME(kSXAuthoringLayerTimeScale);
SX_NAME(kSXAuthoringDetectFacesInBackground);
SX_NAME(kSXAuthoringPerformFaceDetection);
SX_NAME(kSXAuthoringUseClustering);
SX_NAME(kSXAuthoringImageOrderingMode);
SX_NAME(kSXAuthoringUseImageOnlyTitleEffect);
SX_NAME(kSXFadeInEffect);
SX_NAME(kSXFadeNone);
SX_NAME(kSXDocumentAuthoringOptions);
SX_NAME(kSXDocumentCacheAbsolutePaths);
SX_NAME(kSXMetaDataMediaType);
SX_NAME(kSXMetaDataRegionOfInterestRectangles);
SX_NAME(kSXMetaDataCreationDate);
SX_NAME(kSXAuthoringLiveNeedsPathsNotification);
SX_NAME(kSXAuthoringLiveUsedAllPathsNotification);
SX_NAME(kSXAuthoringLiveDidAddEffectsNotification);
SX_NAME(kMRNotificationPlaybackOver);

#undef SX_NAME

// The document attribute holding the transitions a "Random" list draws from.
inline constexpr const char* kSXRandomTransitionListAttribute = "randomTransitionList";
// Looping modes.
inline constexpr int kSXLoopingModeOnce = 0;
inline constexpr int kSXLoopingModeLoop = 5;
