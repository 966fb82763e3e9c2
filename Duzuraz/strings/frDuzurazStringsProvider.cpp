#include "Duzuraz/strings/frDuzurazStringsProvider.h"

std::map<std::string, std::string> frDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials",
         "Le nom de compte ou le mot de passe est incorrect. Veuillez réessayer."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Connexion en cours."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Impossible de charger les sous-titres."},
        {"DuzurazErrorMessageOtherContentPlaying", "Un autre film est déjà en cours de lecture."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Un problème est survenu lors de la lecture de cet élément. Réessayez plus tard ou sélectionnez un autre "
         "élément. Pour en savoir plus, rendez-vous sur https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Les sous-titres sont déjà sélectionnés."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Impossible de vérifier le nom de compte ou le mot de passe Duzuraz. Veuillez réessayer. Pour en savoir plus, "
         "rendez-vous sur https://www.duzuraz.com/support."},
        {"DuzurazErrorMessageContentNotPlaying", "Opération possible uniquement pendant la lecture."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz ne prend plus en charge le logiciel de cet appareil. Pour mettre à jour votre Vimmera, accédez à "
         "Réglages > Général > Mettre à jour le logiciel"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz n'est pas disponible pour le moment. Vérifiez votre connexion Internet ou rendez-vous sur "
         "https://www.duzuraz.com/support pour en savoir plus."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Vous êtes déjà connecté."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Tentative de lecture en cours."},
    };
}

frDuzurazStringsProvider::frDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("fr", "Duzuraz", table()) {}
