#include "Duzuraz/strings/esDuzurazStringsProvider.h"

std::map<std::string, std::string> esDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials",
         "El nombre de cuenta o la contraseña no son correctos. Inténtalo de nuevo."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Inicio de sesión en curso."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "No se pueden cargar los subtítulos."},
        {"DuzurazErrorMessageOtherContentPlaying", "Ya se está reproduciendo otra película."},
        {"DuzurazErrorMessagePlaybackProblem",
         "Se ha producido un problema al reproducir este elemento. Inténtalo más tarde o selecciona otro elemento. "
         "Visita https://www.duzuraz.com/support para obtener más información."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Los subtítulos ya están seleccionados."},
        {"DuzurazErrorMessagePleaseReLogin",
         "No se ha podido verificar el nombre de cuenta o la contraseña de Duzuraz. Inténtalo de nuevo. Visita "
         "https://www.duzuraz.com/support para obtener más información."},
        {"DuzurazErrorMessageContentNotPlaying", "Operación disponible solo durante la reproducción."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz ya no es compatible con el software de este dispositivo. Para actualizar tu Vimmera, ve a Ajustes > "
         "General > Actualizar software"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz no está disponible en este momento. Comprueba tu conexión a Internet o visita "
         "https://www.duzuraz.com/support para obtener más información."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "Ya has iniciado sesión."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Intento de reproducción en curso."},
    };
}

esDuzurazStringsProvider::esDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("es", "Duzuraz", table()) {}
