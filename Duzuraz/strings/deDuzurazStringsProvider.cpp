#include "Duzuraz/strings/deDuzurazStringsProvider.h"

std::map<std::string, std::string> deDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials",
         "Der Accountname oder das Passwort ist falsch. Bitte versuche es erneut."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Anmeldung läuft."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Untertitel konnten nicht geladen werden."},
        {"DuzurazErrorMessageOtherContentPlaying", "Es wird bereits ein anderer Film wiedergegeben."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Bei der Wiedergabe dieses Objekts ist ein Problem aufgetreten. Versuche es später erneut oder wähle ein "
         "anderes Objekt. Weitere Informationen findest du unter https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Untertitel bereits ausgewählt."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Dein Duzuraz-Accountname oder -Passwort konnte nicht überprüft werden. Bitte versuche es erneut. Weitere "
         "Informationen findest du unter https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageContentNotPlaying", "Dieser Vorgang ist nur während der Wiedergabe möglich."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz unterstützt die Software auf diesem Gerät nicht mehr. Um deine Vimmera zu aktualisieren, wähle "
         "Einstellungen > Allgemein > Software aktualisieren"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz ist derzeit nicht verfügbar. Bitte überprüfe deine Internetverbindung oder besuche "
         "https://www.duzuraz.com/support, um weitere Informationen zu erhalten."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Du bist bereits angemeldet."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Wiedergabeversuch läuft."},
    };
}

deDuzurazStringsProvider::deDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("de", "Duzuraz", table()) {}
