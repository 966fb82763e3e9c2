#pragma once

#include <cstdint>

// The player states every media player reports (GXMediaPlayer's playerState). Callers test ranges:
// 1 or 3 is paused or playing, 3 and above moves the playhead, anything but 0 is active.
inline constexpr int32_t kGXMediaPlayerStateStopped = 0;
inline constexpr int32_t kGXMediaPlayerStatePaused = 1;
inline constexpr int32_t kGXMediaPlayerStateLoading = 2;
inline constexpr int32_t kGXMediaPlayerStatePlaying = 3;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel1 = 4;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel2 = 5;
inline constexpr int32_t kGXMediaPlayerStateFastForwardLevel3 = 6;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel1 = 7;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel2 = 8;
inline constexpr int32_t kGXMediaPlayerStateRewindLevel3 = 9;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel1 = 10;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel2 = 11;
inline constexpr int32_t kGXMediaPlayerStateSlowForwardLevel3 = 12;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel1 = 13;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel2 = 14;
inline constexpr int32_t kGXMediaPlayerStateSlowRewindLevel3 = 15;
inline constexpr int32_t kGXMediaPlayerStateCount = 16;

// Notifications of a player; object: the player unless the poster says otherwise.
inline constexpr const char* GXMPStateChanged = "GXMPStateChanged";
inline constexpr const char* GXMPWillStop = "GXMPWillStop";
inline constexpr const char* GXMPPlaybackEnded = "GXMPPlaybackEnded";
inline constexpr const char* GXMPCurrentAssetWillChange = "GXMPCurrentAssetWillChange";
inline constexpr const char* GXMPCurrentAssetChanged = "GXMPCurrentAssetChanged";
inline constexpr const char* GXMPCurrentPlaylistChanged = "GXMPCurrentPlaylistChanged";
inline constexpr const char* GXMPPlaybackProgressChanged = "GXMPPlaybackProgressChanged";
inline constexpr const char* GXMediaPlayerHighFrequencyPlaybackProgressChanged = "GXMediaPlayerHighFrequencyPlaybackProgressChanged";
inline constexpr const char* GXMPVolumeChanged = "GXMPVolumeChanged";
inline constexpr const char* GXMediaPlayerMediaCued = "GXMediaPlayerMediaCued";
inline constexpr const char* GXMediaPlayerPlaylistAssetPlayedToEndTime = "GXMediaPlayerPlaylistAssetPlayedToEndTime";
inline constexpr const char* GXMediaPlayerPlaylistAssetRemoved = "GXMediaPlayerPlaylistAssetRemoved";
inline constexpr const char* kRMediaPlayerPlaylistAssetChangedToNil = "kRMediaPlayerPlaylistAssetChangedToNil";
inline constexpr const char* GXMediaPlayerPlaybackError = "GXMediaPlayerPlaybackError";
// A player could not get at its item's media (user info: the error under PFUnderlyingErrorKey).
// Posted by the playback screen when it shows a player's picture; object: the current item.
inline constexpr const char* GXMediaPlaybackInitiatedNotification = "GXMediaPlaybackInitiatedNotification";
inline constexpr const char* GXMediaPlayerContentAcquisitionError = "GXMediaPlayerContentAcquisitionError";
inline constexpr const char* kGXMediaPlayerTimeSkipped = "kGXMediaPlayerTimeSkipped";
inline constexpr const char* kGXMediaPlayerRepeatModeChanged = "kGXMediaPlayerRepeatModeChanged";
inline constexpr const char* kGXMediaPlayerShuffleModeChanged = "kGXMediaPlayerShuffleModeChanged";
inline constexpr const char* kGXMediaPlayerNextMediaAction = "kGXMediaPlayerNextMediaAction";
inline constexpr const char* kGXMediaPlayerPreviousMediaAction = "kGXMediaPlayerPreviousMediaAction";
inline constexpr const char* kGXMediaPlayerVisualControlChanged = "kGXMediaPlayerVisualControlChanged";
inline constexpr const char* GXMediaPlayerChapterPictureChanged = "GXMediaPlayerChapterPictureChanged";
inline constexpr const char* GXMediaPlayerPeriodicMetadataChanged = "GXMediaPlayerPeriodicMetadataChanged";
// Set in the now-playing information of an item whose watching the queue service records.
inline constexpr const char* kKRXShouldReportToQueuemarkKey = "kKRXShouldReportToQueuemarkKey";
inline constexpr const char* GXMediaPlayerBufferingProgressChanged = "GXMediaPlayerBufferingProgressChanged";
inline constexpr const char* GXMediaPlayerStartedBuffering = "GXMediaPlayerStartedBuffering";
inline constexpr const char* GXMediaPlayerBufferSufficientToPlay = "GXMediaPlayerBufferSufficientToPlay";
inline constexpr const char* GXMediaPlayerQualityOfServiceReport = "GXMediaPlayerQualityOfServiceReport";
inline constexpr const char* GXMediaPlayerTransportActivity = "GXMediaPlayerTransportActivity";
inline constexpr const char* GXMediaPlayerStreamSwitched = "GXMediaPlayerStreamSwitched";
inline constexpr const char* GXMediaPlayerSelectedAudioOptionChanged = "GXMediaPlayerSelectedAudioOptionChanged";
inline constexpr const char* GXMediaPlayerSubtitleOptionsChanged = "GXMediaPlayerSubtitleOptionsChanged";
inline constexpr const char* GXMediaPlayerSelectedSubtitleOptionChanged = "GXMediaPlayerSelectedSubtitleOptionChanged";
inline constexpr const char* GXMediaPlayerChaptersChanged = "GXMediaPlayerChaptersChanged";
inline constexpr const char* GXMediaPlayerEventShowChapterMarkers = "GXMediaPlayerEventShowChapterMarkers";
inline constexpr const char* GXMediaPlayerEventHideChapterMarkers = "GXMediaPlayerEventHideChapterMarkers";
inline constexpr const char* GXMediaPlayerEventWantsPreviousRemoteMedia = "GXMediaPlayerEventWantsPreviousRemoteMedia";
inline constexpr const char* GXMediaPlayerEventWantsNextRemoteMedia = "GXMediaPlayerEventWantsNextRemoteMedia";

// User-info keys (and the one reason value) of those notifications.
inline constexpr const char* GXMediaPlayerStateChangeReason = "GXMediaPlayerStateChangeReason";
inline constexpr const char* GXMediaPlayerStateChangeReasonTrackChange = "GXMediaPlayerStateChangeReasonTrackChange";
inline constexpr const char* GXMediaAssetKey = "GXMediaAssetKey";
inline constexpr const char* GXMediaAssetChangeReasonKey = "GXMediaAssetChangeReasonKey";
inline constexpr const char* GXMediaPlayerPlaybackErrorErrorKey = "GXMediaPlayerPlaybackErrorErrorKey";
inline constexpr const char* GXMediaPlayerTimeSkipIsDelayedKey = "GXMediaPlayerTimeSkipIsDelayedKey";
inline constexpr const char* GXMediaPlayerShouldTriggerTrackChangeKey = "GXMediaPlayerShouldTriggerTrackChangeKey";
inline constexpr const char* GXMediaPlayerShouldUpdateMetadataDisplayKey = "GXMediaPlayerShouldUpdateMetadataDisplayKey";
inline constexpr const char* GXMediaPlayerBufferingPlayheadLocationKey = "GXMediaPlayerBufferingPlayheadLocationKey";
inline constexpr const char* GXMediaAssetStalledDuringPlaybackNotification = "GXMediaAssetStalledDuringPlaybackNotification";
inline constexpr const char* GXMediaQualityOfServiceReportKey = "GXMediaQualityOfServiceReportKey";
inline constexpr const char* GXMediaPlayerTransportActivityActionKey = "GXMediaPlayerTransportActivityActionKey";
inline constexpr const char* GXMediaPlayerTransportActivityOldStateKey = "GXMediaPlayerTransportActivityOldStateKey";
inline constexpr const char* GXMediaPlayerTransportActivityNewStateKey = "GXMediaPlayerTransportActivityNewStateKey";
