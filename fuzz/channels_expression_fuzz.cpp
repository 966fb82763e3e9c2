// Page expressions from any bytes: the input is split into strings that each go through the
// evaluator as a page's values, against a store that holds a few values (some of them
// expressions themselves). Evaluation never crashes, never changes its argument, and a page
// without expressions comes back as it was.
#include "merchants/KRXDictionaryFeedResource.h"
#include "merchants/KRXFeedEvaluator.h"
#include "platform/base/Check.h"
#include "platform/base/LeakCheckerSuppressions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static pf::Ref<KRXDictionaryFeedResource> resource = [] {
        auto store = pf::make<KRXDictionaryFeedResource>();
        store->setFeedResourceNamed(pf::Value(1), "flag");
        store->setFeedResourceNamed(pf::Value("#lookup \"x\""), "expression");
        store->setFeedResourceNamed(pf::Value("Europe/Paris"), "FallbackTimeZone");
        return store;
    }();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    pf::Value page = pf::Value::dictionary();
    pf::Value list = pf::Value::array();
    size_t index = 0;
    while (!input.empty() && index < 64) {
        size_t end = input.find('\n');
        std::string text(input.substr(0, end));
        page.setObjectForKey(pf::Value(text), "k" + std::to_string(index++));
        list.append(pf::Value(std::move(text)));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    page.setObjectForKey(list, "list");
    const pf::Value original = page;
    bool changed = false;
    pf::Value result = KRXFeedEvaluator::evaluatePlistWithFeedResource(page, resource.get(), &changed);
    PF_CHECK(page == original);
    PF_CHECK(result.isDictionary());
    if (!changed) PF_CHECK(result == original);
    // Writes from the page go to the store; put back what the next input expects.
    resource->setFeedResourceNamed(pf::Value(1), "flag");
    resource->setFeedResourceNamed(pf::Value("#lookup \"x\""), "expression");
    return 0;
}
