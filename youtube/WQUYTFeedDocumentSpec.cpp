/*
 * Looks a text up by its property name in a fixed table of getters and wraps the result in a
 * value.
 */
#include "youtube/WQUYTFeedDocumentSpec.h"

pf::Value WQUYTFeedDocumentSpec::valueForKey(const std::string& key) const {
    using Reader = std::optional<std::string> (WQUYTFeedDocumentSpec::*)() const;
    // The entries point to virtual methods, so the call below reaches the subclass's override. A
    // new text property needs a row here to be found by name.
    static const std::pair<const char*, Reader> readers[] = {
        {"identifier", &WQUYTFeedDocumentSpec::identifier},
        {"title", &WQUYTFeedDocumentSpec::title},
        {"moreSingleTitle", &WQUYTFeedDocumentSpec::moreSingleTitle},
        {"moreNToMTitle", &WQUYTFeedDocumentSpec::moreNToMTitle},
        {"moreSingleRemainingSubTitle", &WQUYTFeedDocumentSpec::moreSingleRemainingSubTitle},
        {"moreNTotalSubTitle", &WQUYTFeedDocumentSpec::moreNTotalSubTitle},
        {"moreNRemainingSubTitle", &WQUYTFeedDocumentSpec::moreNRemainingSubTitle},
        {"noContentErrorMessage", &WQUYTFeedDocumentSpec::noContentErrorMessage},
    };
    for (const auto& [name, reader] : readers)
        if (key == name) {
            auto text = (this->*reader)();
            // An absent text becomes null, the same answer as for an unknown name.
            return text ? pf::Value(*text) : pf::Value();
        }
    return {};
}
