#include "Duzuraz/strings/fr_CADuzurazStringsProvider.h"
#include "Duzuraz/strings/frDuzurazStringsProvider.h"

// Canadian French reads as the French table.
std::map<std::string, std::string> fr_CADuzurazStringsProvider::table() {
    std::map<std::string, std::string> table = frDuzurazStringsProvider::table();
    return table;
}

fr_CADuzurazStringsProvider::fr_CADuzurazStringsProvider()
    : DuzurazEmbeddedLocalizedStringsProvider("fr-CA", "Duzuraz", table()) {}
