// plisteval PAGE.plist [--resources R.plist] [--merchant ID] [--locale de_DE] [--height 1080]:
// evaluates the page's expressions against a channel whose values are R's dictionary, then the
// system resources in the channel's namespace; prints the result as an XML property list, then
// the page-parser log lines. Exit status 1 when a file does not parse, 2 on a bad command line.

#include "app/common/FixedDisplayHeight.h"
#include "merchants/KRXDictionaryFeedResource.h"
#include "merchants/KRXFeedEvaluator.h"
#include "channels/pages/KRXSystemFeedResources.h"
#include "platform/base/Error.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "VimmeraBuildPaths.h"

#include <unicode/locid.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <vector>

namespace {

// The channel: its own values first, then the box's in its namespace; writes stay in memory.
class Channel final : public KRXDictionaryFeedResource {
public:
    // The identifier serves as the namespace for system resources; it is empty when no --merchant
    // is given.
    explicit Channel(std::string identifier) : _identifier(std::move(identifier)) {}
    pf::Value feedResourceNamed(const std::string& name) override {
        // Null counts as missing, so any other value from the resources file hides a system
        // resource of the same name.
        pf::Value value = KRXDictionaryFeedResource::feedResourceNamed(name);
        if (!value.isNull()) return value;
        return KRXSystemFeedResources::sharedInstance()->feedResourceNamedInNamespace(name, _identifier);
    }

private:
    std::string _identifier;
};

int usage() {
    std::cerr << "usage: plisteval PAGE.plist [--resources R.plist] [--merchant ID] [--locale de_DE] [--height 720|1080]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // The first argument is taken as the page, so options can only follow it.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) return usage();
    std::string page = argv[1], resources, merchant, locale, height = "720";
    for (int i = 2; i < argc; ++i) {
        // Every option takes a value, so the arguments after the page must come in pairs; a last
        // one standing alone ends in the usage text.
        if (i + 1 >= argc) return usage();
        std::string option = argv[i], value = argv[++i];
        if (option == "--resources") resources = value;
        else if (option == "--merchant") merchant = value;
        else if (option == "--locale") locale = value;
        else if (option == "--height") height = value;
        else return usage();
    }
    const char* bundle = std::getenv("VIMMERA_RESOURCES");
    if (!bundle || !*bundle) pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
    // ICU's default locale is process-wide, so it is changed before anything is parsed or
    // evaluated. Without --locale it stays as ICU found it.
    if (!locale.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(locale.c_str()), status);
    }
    // The shared settings are a plain pointer to this local object, which stays valid because it
    // lives until main returns. It is installed before the evaluation that may ask for the height.
    FixedDisplayHeight displayHeight(height);
    KRXSettingsFacadeInterface::setShared(&displayHeight);

    std::mutex lock;
    std::vector<std::string> lines;
    KRXLogSetLevel(6);
    // Messages are collected instead of printed at once, so the log lines come after the complete
    // XML on standard output. The handler holds references to the mutex and the vector, and takes
    // the mutex for each message.
    KRXLogEnableComponent("FEED_PARSER", [&](const std::string& message) {
        std::lock_guard guard(lock);
        lines.push_back(message);
    });

    pf::Ref<pf::Error> error;
    pf::Value plist = pf::propertyListWithContentsOfFile(page, &error);
    if (plist.isNull()) {
        std::cerr << "plisteval: " << page << " does not parse: " << (error ? error->description() : "") << "\n";
        return 1;
    }
    auto channel = pf::make<Channel>(merchant);
    if (!resources.empty()) {
        pf::Value values = pf::propertyListWithContentsOfFile(resources, &error);
        // A file that does not parse gives null, which is no dictionary either, so this one test
        // covers both failures.
        if (!values.isDictionary()) {
            std::cerr << "plisteval: " << resources << " is no dictionary\n";
            return 1;
        }
        // The setter takes the value first and the name second. These entries land in the
        // channel's own dictionary, which is asked before the system resources.
        for (const auto& [name, value] : values.dictionaryValue()) channel->setFeedResourceNamed(value, name);
    }
    pf::Value result = KRXFeedEvaluator::evaluatePlistWithFeedResource(plist, channel.get());
    // A property list has no null, so a null result is written as an empty dictionary.
    std::optional<pf::Bytes> xml = pf::dataWithPropertyList(result.isNull() ? pf::Value::dictionary() : result,
                                                             pf::PropertyListFormat::XML, &error);
    if (!xml) {
        std::cerr << "plisteval: the result does not write: " << (error ? error->description() : "") << "\n";
        return 1;
    }
    std::cout.write(reinterpret_cast<const char*>(xml->data()), std::streamsize(xml->size()));
    // Keeps the handler from adding to the vector while it is being printed.
    std::lock_guard guard(lock);
    for (const std::string& line : lines) std::cout << line << "\n";
    return 0;
}
