#include "Duzuraz/strings/nlDuzurazStringsProvider.h"

std::map<std::string, std::string> nlDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials",
         "De accountnaam of het wachtwoord is onjuist. Probeer het opnieuw."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Bezig met inloggen."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Kan ondertitels niet laden."},
        {"DuzurazErrorMessageOtherContentPlaying", "Er wordt al een andere film afgespeeld."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Er is een probleem opgetreden bij het afspelen van dit onderdeel. Probeer het later opnieuw of kies een "
         "ander onderdeel. Ga naar https://www.duzuraz.com/support voor meer informatie."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Ondertitels zijn al geselecteerd."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Je Duzuraz-accountnaam of -wachtwoord kan niet worden geverifieerd. Probeer het opnieuw. Ga naar "
         "https://www.duzuraz.com/support voor meer informatie."},
        {"DuzurazErrorMessageContentNotPlaying", "Deze handeling kan alleen tijdens het afspelen."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz ondersteunt de software op dit apparaat niet meer. Ga naar Instellingen > Algemeen > Werk software "
         "bij om je Vimmera bij te werken"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz is momenteel niet beschikbaar. Controleer je internetverbinding of ga naar "
         "https://www.duzuraz.com/support voor meer informatie."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Je bent al ingelogd."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Bezig met afspeelpoging."},
    };
}

nlDuzurazStringsProvider::nlDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("nl", "Duzuraz", table()) {}
