#include "Duzuraz/strings/fiDuzurazStringsProvider.h"

std::map<std::string, std::string> fiDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials", "Tilin nimi tai salasana on väärä. Yritä uudelleen."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Kirjautuminen käynnissä."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Tekstityksiä ei voi ladata."},
        {"DuzurazErrorMessageOtherContentPlaying", "Toinen elokuva on jo toistossa."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Tämän kohteen toistossa tapahtui virhe. Yritä myöhemmin uudelleen tai valitse toinen kohde. Lisätietoja on "
         "osoitteessa https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Tekstitys on jo valittu."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Duzuraz-tilisi nimeä tai salasanaa ei voitu vahvistaa. Yritä uudelleen. Lisätietoja on osoitteessa "
         "https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageContentNotPlaying", "Toiminto on käytettävissä vain toiston aikana."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz ei enää tue tämän laitteen ohjelmistoa. Päivitä Vimmera valitsemalla Asetukset > Yleiset > Päivitä "
         "ohjelmisto"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz ei ole tällä hetkellä käytettävissä. Tarkista internetyhteys tai katso lisätietoja osoitteesta "
         "https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Olet jo kirjautunut sisään."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Toistoyritys käynnissä."},
    };
}

fiDuzurazStringsProvider::fiDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("fi", "Duzuraz", table()) {}
