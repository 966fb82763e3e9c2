#include "Duzuraz/strings/en_AUDuzurazStringsProvider.h"
#include "Duzuraz/strings/enDuzurazStringsProvider.h"

// The internet in lower case.
std::map<std::string, std::string> en_AUDuzurazStringsProvider::table() {
    std::map<std::string, std::string> table = enDuzurazStringsProvider::table();
    table["DuzurazErrorMessageServiceUnavailable"] =
        "Duzuraz is currently unavailable. Please check your internet connection, or go to "
        "https://www.duzuraz.com/support for more information.";
    return table;
}

en_AUDuzurazStringsProvider::en_AUDuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("en-AU", "Duzuraz", table()) {}
