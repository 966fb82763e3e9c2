/*
 * Gives the facade's notifications and their user-information keys one spelling for the code that
 * posts them and the code that observes them. The playback manager posts the media ones with a
 * dictionary built from the keys at the end, or with none. As inline constants they can be
 * included in many sources without a second definition. A new name also has to go into the list
 * behind DuzurazNotificationArray, at the matching place, or observers that register through that
 * list will not hear it.
 */
#pragma once

#include <string>
#include <vector>

// The facade's notifications. Each name's text is the name itself; observers of the channel
// relay every one of them to the channel's script. Some names are posted by nobody and kept for
// the observers that ask for them.

inline constexpr const char* DuzurazDidStartNotification = "DuzurazDidStartNotification";
inline constexpr const char* DuzurazDidFailStartNotification = "DuzurazDidFailStartNotification";
inline constexpr const char* DuzurazDidStopNotification = "DuzurazDidStopNotification";
inline constexpr const char* DuzurazDidFailStopNotification = "DuzurazDidFailStopNotification";
inline constexpr const char* DuzurazDidUpdateParamsNotification = "DuzurazDidUpdateParamsNotification";
inline constexpr const char* DuzurazDidFailUpdateParamsNotification = "DuzurazDidFailUpdateParamsNotification";
inline constexpr const char* DuzurazDidUpdateConfigurationNotification = "DuzurazDidUpdateConfigurationNotification";
inline constexpr const char* DuzurazDidFailUpdateConfigurationNotification =
    "DuzurazDidFailUpdateConfigurationNotification";
// The text is spelled exactly as the constant is, and an observer that matches by text depends on
// that spelling.
inline constexpr const char* DuzurazDidRegistationNotification = "DuzurazDidRegistationNotification";
inline constexpr const char* DuzurazDidFailRegistrationNotification = "DuzurazDidFailRegistrationNotification";
inline constexpr const char* DuzurazDidLoginRequiredNotification = "DuzurazDidLoginRequiredNotification";
inline constexpr const char* DuzurazDidFailLoginRequiredNotification = "DuzurazDidFailLoginRequiredNotification";
inline constexpr const char* DuzurazDidLoginNotification = "DuzurazDidLoginNotification";
inline constexpr const char* DuzurazDidFailLoginNotification = "DuzurazDidFailLoginNotification";
inline constexpr const char* DuzurazDidLogoutNotification = "DuzurazDidLogoutNotification";
inline constexpr const char* DuzurazDidFailLogoutNotification = "DuzurazDidFailLogoutNotification";
inline constexpr const char* DuzurazDidUserUpgradeNotification = "DuzurazDidUserUpgradeNotification";
inline constexpr const char* DuzurazDidFailUserUpgradeNotification = "DuzurazDidFailUserUpgradeNotification";
inline constexpr const char* DuzurazDidLoginWithTokensNotification = "DuzurazDidLoginWithTokensNotification";
inline constexpr const char* DuzurazDidFailLoginWithTokensNotification = "DuzurazDidFailLoginWithTokensNotification";
inline constexpr const char* DuzurazInvalidCredentialsNotification = "DuzurazInvalidCredentialsNotification";
inline constexpr const char* DuzurazUnsupportedSWVersionNotification = "DuzurazUnsupportedSWVersionNotification";
// Posted when a report with action 11 arrives while a title is open. It carries no user
// information and changes no state by itself: the playback manager leaves it to an observer to end
// the title.
inline constexpr const char* DuzurazAbortPlaybackNotification = "DuzurazAbortPlaybackNotification";
// The user information is the title's details themselves, with the track descriptions capitalised,
// rather than a dictionary with one key for them. By the time it is delivered the manager accepts
// another open request.
inline constexpr const char* DuzurazDidMediaOpenNotification = "DuzurazDidMediaOpenNotification";
// Carries the error under "error". It is also posted for an open that was refused because another
// one was running, so hearing it does not prove that the running open has ended; the error's code
// tells them apart (147 for that refusal).
inline constexpr const char* DuzurazDidFailMediaOpenNotification = "DuzurazDidFailMediaOpenNotification";
// This and the next five mark the stages of an open as the library reports them to the playback
// manager's host. They carry no user information.
inline constexpr const char* DuzurazWillMediaAuthorizeNotification = "DuzurazWillMediaAuthorizeNotification";
inline constexpr const char* DuzurazDidMediaAuthorizeNotification = "DuzurazDidMediaAuthorizeNotification";
inline constexpr const char* DuzurazWillMediaCdnSelectNotification = "DuzurazWillMediaCdnSelectNotification";
inline constexpr const char* DuzurazDidMediaCdnSelectNotification = "DuzurazDidMediaCdnSelectNotification";
inline constexpr const char* DuzurazWillMediaBuildPlaylistsNotification = "DuzurazWillMediaBuildPlaylistsNotification";
inline constexpr const char* DuzurazDidMediaBuildPlaylistsNotification = "DuzurazDidMediaBuildPlaylistsNotification";
// Carries the new speed as a double under "speed".
inline constexpr const char* DuzurazDidMediaSetSpeedNotification = "DuzurazDidMediaSetSpeedNotification";
// Posted once the manager is idle again and has let go of the title's details, so an observer that
// asks for them finds none.
inline constexpr const char* DuzurazDidMediaCloseNotification = "DuzurazDidMediaCloseNotification";
// Carries error 146. It answers a close that found no title, and also a close asked for while an
// earlier one was still under way.
inline constexpr const char* DuzurazDidFailMediaCloseNotification = "DuzurazDidFailMediaCloseNotification";
// Carries the subtitle languages that go with the chosen audio, and whether subtitles may be
// turned off. The language list may be empty, which is still a success.
inline constexpr const char* DuzurazDidMediaSelectAudioNotification = "DuzurazDidMediaSelectAudioNotification";
// Posted without user information when the wanted audio track could not be selected within ten
// seconds of tries.
inline constexpr const char* DuzurazDidMediaFailSelectAudioNotification = "DuzurazDidMediaFailSelectAudioNotification";
inline constexpr const char* DuzurazDidStartVizoNotification = "DuzurazDidStartVizoNotification";
inline constexpr const char* DuzurazDidFailStartVizoNotification = "DuzurazDidFailStartVizoNotification";
inline constexpr const char* DuzurazDidStopVizoNotification = "DuzurazDidStopVizoNotification";
inline constexpr const char* DuzurazDidFailStopVizoNotification = "DuzurazDidFailStopVizoNotification";
inline constexpr const char* DuzurazDidInitialConfigurationNotification = "DuzurazDidInitialConfigurationNotification";
inline constexpr const char* DuzurazDidFailInitialConfigurationNotification =
    "DuzurazDidFailInitialConfigurationNotification";
inline constexpr const char* DuzurazDidRetryingInitialConfigurationNotification =
    "DuzurazDidRetryingInitialConfigurationNotification";
inline constexpr const char* DuzurazDidGetDeviceTokensNotification = "DuzurazDidGetDeviceTokensNotification";
inline constexpr const char* DuzurazDidFailGetDeviceTokensNotification = "DuzurazDidFailGetDeviceTokensNotification";
inline constexpr const char* DuzurazDidPingNotification = "DuzurazDidPingNotification";
inline constexpr const char* DuzurazDidFailPingNotification = "DuzurazDidFailPingNotification";
inline constexpr const char* DuzurazDidSingleLoginRegistationNotification =
    "DuzurazDidSingleLoginRegistationNotification";
inline constexpr const char* DuzurazDidFailSingleLoginRegistrationNotification =
    "DuzurazDidFailSingleLoginRegistrationNotification";
inline constexpr const char* DuzurazDidServiceSWUpgradedNotification = "DuzurazDidServiceSWUpgradedNotification";
inline constexpr const char* DuzurazDidFailServiceSWUpgradedNotification =
    "DuzurazDidFailServiceSWUpgradedNotification";
inline constexpr const char* DuzurazDidInitialLoginRequiredNotification = "DuzurazDidInitialLoginRequiredNotification";
inline constexpr const char* DuzurazDidFailInitialLoginRequiredNotification =
    "DuzurazDidFailInitialLoginRequiredNotification";

// Every name above, in that order.
const std::vector<std::string>& DuzurazNotificationArray();

// Keys of the notifications' user information.
inline constexpr const char* DuzurazNotificationUserInfoError = "error";
inline constexpr const char* DuzurazNotificationUserInfoBuiltinConfig = "builtinConfig";
inline constexpr const char* DuzurazNotificationUserInfoCustomConfig = "customConfig";
inline constexpr const char* DuzurazNotificationUserInfoRequired = "required";
inline constexpr const char* DuzurazNotificationUserInfoUiBootUrl = "uiBootUrl";
inline constexpr const char* DuzurazNotificationUserInfoGenericFeedUrl = "genericFeedUrl";
// The text starts with a capital, unlike most keys here; keys are matched exactly.
inline constexpr const char* DuzurazNotificationUserInfoDuzurazUserId = "DuzurazUserId";
// This key and the next have their own constant's name as text instead of a short word, so a
// reader of the raw dictionary has to look for the long form.
inline constexpr const char* DuzurazNotificationUserInfoRetryCount = "DuzurazNotificationUserInfoRetryCount";
inline constexpr const char* DuzurazNotificationUserInfoMaxRetries = "DuzurazNotificationUserInfoMaxRetries";
inline constexpr const char* DuzurazNotificationUserInfoZadoError = "zadoerror";
// The text does not follow from the constant's name, so use the constant and do not type the key
// from memory.
inline constexpr const char* DuzurazNotificationUserInfoVizoError = "zudperror";
inline constexpr const char* DuzurazNotificationUserInfoSpeed = "speed";
inline constexpr const char* DuzurazNotificationUserInfoAudio = "audio";
inline constexpr const char* DuzurazNotificationUserInfoTrackIndex = "trackIndex";
inline constexpr const char* DuzurazNotificationUserInfoDuration = "duration";
inline constexpr const char* DuzurazNotificationUserInfoBookmark = "bookmark";
inline constexpr const char* DuzurazNotificationUserInfoWatchedDate = "watchedDate";
inline constexpr const char* DuzurazNotificationUserInfoUrl = "url";
inline constexpr const char* DuzurazNotificationUserInfoDefaultTrackCombinations = "defaultTrackCombinations";
// Also a key of the title's details. The playback manager looks up an entry of this list by the
// subtitle index the library returns, so the list's order has to match the library's.
inline constexpr const char* DuzurazNotificationUserInfoUsedSubtitleTracks = "usedSubtitleTracks";
inline constexpr const char* DuzurazNotificationUserInfoNoUsedSubtitleTracks = "noUsedSubtitleTracks";
