#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class GXController;
class KRXDataCollection;
class KRXDataItem;
class KRXDataObject;
class RadioArtworkCollection;

// The one place where features start radio playback, create and add stations, delete personal
// stations, open radio links, ask for approval of explicit stations, and show the radio's errors
// and dialogs. Class operations only; main thread.
class KRXRadioUtilites {
public:
    KRXRadioUtilites() = delete;

    // Codes of KRXServicesErrorDomain; the last three constructors share 605.
    static constexpr int64_t kServiceUnavailable = 600;
    static constexpr int64_t kStationPlaybackFailed = 601;
    static constexpr int64_t kStationGone = 602;
    static constexpr int64_t kAddStationFailed = 603;
    static constexpr int64_t kFreeloader = 604;
    static constexpr int64_t kStationCreationFailed = 605;

    static constexpr const char* kServiceUnavailableDialogIdentifier = "RadioServiceUnavailableDialogIdentifier";
    static constexpr const char* kGenericDialogIdentifier = "RadioGenericDialogIdentifier";
    static constexpr const char* kExplicitRestrictedDialogIdentifier = "RadioInAppExplicitRestricted";
    static constexpr const char* kDeletionConfirmationDialogIdentifier = "KRXRadioStationsDeletionConfirmationDialog";
    static constexpr const char* kDictionaryDialogIdentifier = "KRXRadioDictionaryDialog";
    static constexpr const char* kAddStationConfirmationDialogIdentifier = "RadioAddStationConfirmationDialog";
    static constexpr const char* kPasscodeCompletionKey = "KRXRadioPasscodeCompletionHandlerBlock";
    // Seconds before a failure dialog goes up, and between stopping another player and starting.
    static constexpr double kFailureDialogDelay = 0.9;
    static constexpr double kRestartDelay = 0.5;

    // Where a radio link comes from. Channel content (page actions, scripts) is not trusted to add
    // stations on its own: its links are checked and confirmed first.
    enum class URLOrigin { StorePage, Shell, RadioScreen, ChannelContent };

    // Registers the radio channel's root (the connection screen) and installs the real metrics.
    static void install();

    static pf::Ref<pf::Error> serviceUnavailableError();
    static pf::Ref<pf::Error> playbackErrorForStationWithName(const std::string& name);
    static pf::Ref<pf::Error> errorForNonexistentStationWithName(const std::string& name);
    static pf::Ref<pf::Error> addStationError();
    static pf::Ref<pf::Error> freeloaderError();
    static pf::Ref<pf::Error> notOptedInError();
    static pf::Ref<pf::Error> artistBasedStationCreationError();
    static pf::Ref<pf::Error> songBasedStationCreationError();

    using Tracks = std::vector<pf::Ref<KRXDataItem>>;
    using CreateCompletion = std::function<void(bool success, const pf::Ref<pf::Error>& error)>;

    static void playbackStationInitialTracks(const pf::Ref<KRXDataCollection>& station, std::optional<Tracks> initialTracks);
    static void playbackCreatingStationWithItemArtistBasedDisplayFailureCompletionHandler(
        const pf::Ref<KRXDataObject>& item, bool artistBased, bool displayFailure, CreateCompletion completion);
    static void playbackAddingStation(const pf::Ref<KRXDataCollection>& station);

    // "lmsradio", "lmsradios", "lumoraradio", "lumoraradios", compared case-sensitively.
    static bool _isRadioScheme(const std::string& scheme);
    // A radio URL, or a store link the bag's rules map to one.
    static bool isRadioURL(const pf::URL& url);
    static void handleOpenRadioURL(const pf::URL& url, URLOrigin origin);

    using SelectionHandler = std::function<void(bool confirmed)>;
    static void presentConfirmationDialogWithIdentifierTitleMessageCancelButtonTitleConfirmationButtonTitleSelectionHandler(
        const std::string& identifier, const std::string& title, const std::optional<std::string>& message,
        const std::string& cancelTitle, const std::string& confirmationTitle, SelectionHandler handler);
    static void deletePersonalStationRequiringConfirmation(const pf::Ref<KRXDataCollection>& station, bool requiringConfirmation);

    // Null does nothing. Posted 0.9 s later.
    static void displayFailureDialogForError(const pf::Ref<pf::Error>& error);
    // Shows the two-button dialog a service dictionary describes and answers the chosen action
    // (null when none, or at once when the dictionary does not describe two buttons).
    using DialogCompletion = std::function<void(const pf::Value& action)>;
    static void displayDialogWithDictionaryCompletionHandler(const pf::Value& dictionary, DialogCompletion completion);
    static void teardownServiceUnavailableDialog();

    // 1 liked, 0 neutral, -1 disliked. NO when the track has that state already.
    static bool submitLikeQueryForTrackLikedState(const pf::Ref<KRXDataItem>& track, int64_t likedState);
    // Where a ban made here is stamped on its track, in monotonic seconds: what the skip it causes
    // is told by, whatever the wall date does meanwhile.
    static constexpr const char* kBanUptimeKey = "KRXRadioBanUptime";
    // Seconds since the track was banned here; none when it was not.
    static std::optional<double> secondsSinceBanOfTrack(const KRXDataObject& track);

    // The largest variant of at most 600 by 600 pixels; null when none fits.
    static pf::URL artworkURLFromVariants(const pf::Value& variants);
    static pf::URL artworkURLFromCollection(const RadioArtworkCollection& collection);

    static void _playbackMyStationInitialTracksDelay(const pf::Ref<KRXDataCollection>& station,
                                                     std::optional<Tracks> initialTracks, bool delay);
    static void _playbackStoreStation(const pf::Ref<KRXDataCollection>& station);
    static void _obtainApprovalIfNeededForPlayingStationWithCompletionHandler(const pf::Ref<KRXDataCollection>& station,
                                                                              std::function<void(bool approved)> completion);
    static void _promptForRestrictionsPasscodeWithCompletionHandler(std::function<void(bool entered)> completion);
    static bool _isStationsURL(const pf::URL& url);
    static std::string _dialogIdentifierForError(const pf::Ref<pf::Error>& error);
};
