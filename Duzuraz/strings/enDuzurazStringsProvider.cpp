#include "Duzuraz/strings/enDuzurazStringsProvider.h"

std::map<std::string, std::string> enDuzurazStringsProvider::table() {
    return {
        {"DuzurazErrorMessageIncorrectCredentials", "The account name or password is incorrect. Please try again."},
        {"DuzurazErrorMessageLoginProcessingInProgress", "Login in progress."},
        {"DuzurazErrorMessageSubtitlesDownloadProblem", "Unable to load subtitles."},
        {"DuzurazErrorMessageOtherContentPlaying", "Already playing another movie."},
        {"DuzurazErrorMessagePlaybackProblem",
         "A problem occurred while playing this item. Try again later, or select a different item. Go to "
         "https://www.duzuraz.com/support for more information."},
        {"DuzurazErrorMessageSubtitlesAlreadySelected", "Subtitles already selected."},
        {"DuzurazErrorMessagePleaseReLogin",
         "Your Duzuraz account name or password couldn't be verified. Please try again. Go to "
         "https://www.duzuraz.com/support for more information."},
        {"DuzurazErrorMessageContentNotPlaying", "Operation supported only during playback."},
        {"DuzurazErrorMessageUnsupportedSWVersion",
         "Duzuraz no longer supports the software on this device. To update your Vimmera, go to Settings > General > "
         "Update Software"},
        {"DuzurazErrorMessageServiceUnavailable",
         "Duzuraz is currently unavailable. Please check your Internet connection, or go to "
         "https://www.duzuraz.com/support for more information."},
        {"DuzurazErrorMessageFatalError", ""},
        {"DuzurazErrorMessageLoginUserLoggedIn", "You are already logged in."},
        {"DuzurazErrorMessagePlaybackCommandProcessingInProgress", "Playback attempt in progress."},
    };
}

enDuzurazStringsProvider::enDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("en", "Duzuraz", table()) {}
