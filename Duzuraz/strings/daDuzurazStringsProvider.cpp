#include "Duzuraz/strings/daDuzurazStringsProvider.h"

std::map<std::string, std::string> daDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials", "Kontonavnet eller adgangskoden er forkert. Prøv igen."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Logger ind."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Undertekster kan ikke indlæses."},
        {"DuzurazErrorMessageOtherContentPlaying", "En anden film afspilles allerede."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Der opstod et problem under afspilning af dette emne. Prøv igen senere, eller vælg et andet emne. Gå til "
         "https://www.duzuraz.com/support for at få flere oplysninger."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Undertekster er allerede valgt."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Dit Duzuraz-kontonavn eller din adgangskode kunne ikke bekræftes. Prøv igen. Gå til "
         "https://www.duzuraz.com/support for at få flere oplysninger."},
        {"DuzurazErrorMessageContentNotPlaying", "Handlingen er kun mulig under afspilning."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz understøtter ikke længere softwaren på denne enhed. Du opdaterer din Vimmera ved at gå til "
         "Indstillinger > Generelt > Opdater software"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz er ikke tilgængelig i øjeblikket. Kontroller din internetforbindelse, eller gå til "
         "https://www.duzuraz.com/support for at få flere oplysninger."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Du er allerede logget ind."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Afspilningsforsøg i gang."},
    };
}

daDuzurazStringsProvider::daDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("da", "Duzuraz", table()) {}
