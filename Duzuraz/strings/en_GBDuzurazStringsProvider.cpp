#include "Duzuraz/strings/en_GBDuzurazStringsProvider.h"
#include "Duzuraz/strings/enDuzurazStringsProvider.h"

// British spelling: a film, and the internet in lower case.
std::map<std::string, std::string> en_GBDuzurazStringsProvider::table() {
    std::map<std::string, std::string> table = enDuzurazStringsProvider::table();
    table["DuzurazErrorMessageOtherContentPlaying"] = "Already playing another film.";
    table["DuzurazErrorMessageServiceUnavailable"] =
        "Duzuraz is currently unavailable. Please check your internet connection, or go to "
        "https://www.duzuraz.com/support for more information.";
    return table;
}

en_GBDuzurazStringsProvider::en_GBDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("en-GB", "Duzuraz", table()) {}
