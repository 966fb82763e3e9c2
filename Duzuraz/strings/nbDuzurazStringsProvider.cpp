#include "Duzuraz/strings/nbDuzurazStringsProvider.h"

std::map<std::string, std::string> nbDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials", "Kontonavnet eller passordet er feil. Prøv på nytt."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Logger på."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Kan ikke laste inn undertekster."},
        {"DuzurazErrorMessageOtherContentPlaying", "En annen film spilles allerede av."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Det oppstod et problem under avspilling av dette objektet. Prøv igjen senere, eller velg et annet objekt. Gå "
         "til https://www.duzuraz.com/support for mer informasjon."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Undertekster er allerede valgt."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Duzuraz-kontonavnet eller -passordet ditt kunne ikke bekreftes. Prøv på nytt. Gå til "
         "https://www.duzuraz.com/support for mer informasjon."},
        {"DuzurazErrorMessageContentNotPlaying", "Handlingen støttes bare under avspilling."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz støtter ikke lenger programvaren på denne enheten. For å oppdatere Vimmera går du til Innstillinger "
         "> Generelt > Oppdater programvare"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz er ikke tilgjengelig for øyeblikket. Kontroller internettilkoblingen, eller gå til "
         "https://www.duzuraz.com/support for mer informasjon."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Du er allerede logget på."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Avspillingsforsøk pågår."},
    };
}

nbDuzurazStringsProvider::nbDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("nb", "Duzuraz", table()) {}
