#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <string>

class RadioArtworkCollection;

// The radio's entry points for other parts: its errors, its dialogs and its artwork rule. Class
// operations only.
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

    static pf::Ref<pf::Error> serviceUnavailableError();
    static pf::Ref<pf::Error> playbackErrorForStationWithName(const std::string& name);
    static pf::Ref<pf::Error> errorForNonexistentStationWithName(const std::string& name);
    static pf::Ref<pf::Error> addStationError();
    static pf::Ref<pf::Error> freeloaderError();
    static pf::Ref<pf::Error> notOptedInError();
    static pf::Ref<pf::Error> artistBasedStationCreationError();
    static pf::Ref<pf::Error> songBasedStationCreationError();

    // "lmsradio", "lmsradios", "lumoraradio", "lumoraradios", compared case-sensitively.
    static bool _isRadioScheme(const std::string& scheme);
    // A radio URL, or a store link the bag's rules map to one.
    static bool isRadioURL(const pf::URL& url);

    // The largest variant of at most 600 by 600 pixels; null when none fits.
    static pf::URL artworkURLFromVariants(const pf::Value& variants);
    static pf::URL artworkURLFromCollection(const RadioArtworkCollection& collection);

    // Shows the two-button dialog a service dictionary describes and answers the chosen action
    // (null when none). Until the radio's dialogs are installed with setDialogPresenter(), every
    // dictionary is answered with null at once.
    using DialogCompletion = std::function<void(const pf::Value& action)>;
    using DialogPresenter = std::function<void(const pf::Value& dictionary, DialogCompletion completion)>;
    static void displayDialogWithDictionaryCompletionHandler(const pf::Value& dictionary, DialogCompletion completion);
    static void setDialogPresenter(DialogPresenter presenter);

    // The failure dialog of station playback. Until the radio's dialogs install theirs with
    // setFailureDialogPresenter() nothing is shown. Main thread.
    using FailureDialogPresenter = std::function<void(const pf::Ref<pf::Error>& error)>;
    static void displayFailureDialogForError(const pf::Ref<pf::Error>& error);
    static void setFailureDialogPresenter(FailureDialogPresenter presenter);
    // The service-unavailable dialog; until the radio's dialogs exist this does nothing.
    static void teardownServiceUnavailableDialog();
};
