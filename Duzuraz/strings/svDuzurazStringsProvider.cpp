#include "Duzuraz/strings/svDuzurazStringsProvider.h"

std::map<std::string, std::string> svDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials", "Kontonamnet eller lösenordet är felaktigt. Försök igen."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Inloggning pågår."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Det går inte att läsa in undertexter."},
        {"DuzurazErrorMessageOtherContentPlaying", "En annan film spelas redan upp."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Ett problem uppstod när objektet spelades upp. Försök igen senare eller välj ett annat objekt. Gå till "
         "https://www.duzuraz.com/support om du vill veta mer."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Undertexter har redan valts."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Det gick inte att verifiera ditt kontonamn eller lösenord för Duzuraz. Försök igen. Gå till "
         "https://www.duzuraz.com/support om du vill veta mer."},
        {"DuzurazErrorMessageContentNotPlaying", "Åtgärden fungerar bara under uppspelning."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz har inte längre stöd för programvaran på den här enheten. Uppdatera din Vimmera genom att gå till "
         "Inställningar > Allmänt > Uppdatera programvara"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz är inte tillgängligt just nu. Kontrollera internetanslutningen eller gå till "
         "https://www.duzuraz.com/support om du vill veta mer."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Du är redan inloggad."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Uppspelningsförsök pågår."},
    };
}

svDuzurazStringsProvider::svDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("sv", "Duzuraz", table()) {}
