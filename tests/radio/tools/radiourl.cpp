// radiourl BAG.plist URL: the radio URL a store link maps to by the bag's rules, or "not a radio
// link". radiourl --query TEXT: the decoded pairs of a query string.
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"
#include "radio/service/KRXRadioAdditions.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--query") == 0) {
        pf::Value pairs = krx_queryToDict(argv[2]);
        for (const auto& [key, value] : pairs.dictionaryValue())
            std::printf("%s = %s\n", key.c_str(), value.stringValue().c_str());
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: radiourl BAG.plist URL | radiourl --query TEXT\n");
        return 2;
    }
    pf::Ref<pf::Error> error;
    pf::Value bag = pf::propertyListWithContentsOfFile(argv[1], &error);
    if (!bag.isDictionary()) {
        std::fprintf(stderr, "radiourl: cannot read %s: %s\n", argv[1], error ? error->description().c_str() : "not a dictionary");
        return 1;
    }
    pf::URL mapped = krx_lumoraStoreURLWithRules(pf::URL::URLWithString(argv[2]), [&] { return bag["p2-url-resolution"]; });
    if (!mapped) {
        std::printf("not a radio link\n");
        return 0;
    }
    std::printf("%s\n", mapped.absoluteString().c_str());
    return 0;
}
