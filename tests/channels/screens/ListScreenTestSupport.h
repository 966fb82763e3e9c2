#pragma once

#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXListPreviewController.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "platform/store/QVStoreConfiguration.h"
#include "tests/support/LoopbackCertificate.h"
#include "platform/foundation/PropertyList.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"

#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <vector>

// Page dictionaries of list screens over makers of the test's own: rows are menu items, headers
// and previews controls of a fixed size, each named by its dictionary's "identifier".
namespace listtest {

struct Made {
    int rows = 0;
    int headers = 0;
    int previews = 0;
};
inline Made& made() {
    static Made counts;
    return counts;
}
inline void resetMade() { made() = {}; }

inline pf::Ref<GXControl> rowMaker(const pf::Value& dictionary) {
    ++made().rows;
    auto item = pf::make<GXMenuItem>();
    item->setIdentifier(dictionary["identifier"].stringValue());
    item->setText(dictionary["identifier"].stringValue());
    return item;
}
inline pf::Ref<GXControl> fixed(const pf::Value& dictionary) {
    auto control = pf::make<vtest::FixedSizeControl>(pf::Size{400, 60});
    control->setIdentifier(dictionary["identifier"].stringValue());
    return control;
}
inline pf::Ref<GXControl> headerMaker(const pf::Value& dictionary) {
    ++made().headers;
    return fixed(dictionary);
}
inline pf::Ref<GXControl> previewMaker(const pf::Value& dictionary) {
    ++made().previews;
    return fixed(dictionary);
}

inline std::vector<KRXFeedControlTypeRow> testRows() {
    auto entry = [](const char* key, KRXFeedControlTypeRecord::DictionaryCreate make, float height = 0) {
        return KRXFeedControlTypeRow{{key, nullptr}, nullptr, make, nullptr, nullptr, height, nullptr, nullptr, nullptr};
    };
    return {entry("test-row", &rowMaker, 52), entry("test-header", &headerMaker), entry("test-preview", &previewMaker)};
}

inline pf::Value previewOf(const char* identifier) {
    return pf::Value::dictionary({{"type", "test-preview"}, {"identifier", identifier}});
}
inline pf::Value link(const std::string& url) { return pf::Value::dictionary({{"type", "link"}, {"url", url}}); }
inline pf::Value row(const char* identifier, pf::Value preview = {}) {
    pf::Value item = pf::Value::dictionary(
        {{"identifier", identifier},
         {"menu-item", pf::Value::dictionary({{"type", "test-row"}, {"identifier", identifier}})}});
    if (!preview.isNull()) item.setObjectForKey(preview, "preview");
    return item;
}
inline pf::Value section(const char* header, std::vector<pf::Value> rows) {
    pf::Value items = pf::Value::array();
    for (pf::Value& entry : rows) items.append(std::move(entry));
    pf::Value value = pf::Value::dictionary({{"items", items}});
    if (header) value.setObjectForKey(pf::Value::dictionary({{"type", "test-header"}, {"identifier", header}}), "header");
    return value;
}
inline pf::Value page(std::vector<pf::Value> rows, const char* templateName = "generic-collection") {
    pf::Value items = pf::Value::array();
    for (pf::Value& entry : rows) items.append(std::move(entry));
    return pf::Value::dictionary(
        {{"identifier", "sample.list"},
         {"page-type", pf::Value::dictionary({{"template-name", templateName},
                                              {"template-parameters", pf::Value::dictionary()}})},
         {"items", items}});
}

// A certificate for 127.0.0.1 that the store's loading trusts while the object lives, for the
// test's https server.
struct LoopbackTrust {
    explicit LoopbackTrust(const std::string& folder)
        : certificate(folder + "/loopback-ca.pem"), key(folder + "/loopback-key.pem") {
        EXPECT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
        QVStoreConfiguration::setExtraTrustAnchorFile(certificate);
    }
    ~LoopbackTrust() { QVStoreConfiguration::setExtraTrustAnchorFile(""); }
    LoopbackTrust(const LoopbackTrust&) = delete;
    LoopbackTrust& operator=(const LoopbackTrust&) = delete;
    std::string certificate, key;
};

// Pages by request target over TLS on 127.0.0.1 (a 404 for any other target), as text/xml, with
// the targets asked for in order.
class ServedPages {
public:
    explicit ServedPages(const std::string& folder)
        : _trust(folder), _server([this](const vtest::HTTPRequestRecord& request) { return reply(request); },
                                  _trust.certificate, _trust.key) {}
    void serve(const std::string& target, std::string body) {
        std::lock_guard guard(_lock);
        _pages[target] = std::move(body);
    }
    void servePlist(const std::string& target, const pf::Value& page) {
        std::optional<pf::Bytes> body = pf::dataWithPropertyList(page, pf::PropertyListFormat::XML);
        serve(target, std::string(body->begin(), body->end()));
    }
    std::vector<std::string> asked() {
        std::lock_guard guard(_lock);
        return _targets;
    }
    std::string url(const std::string& path) const { return _server.url(path); }

private:
    vtest::HTTPReply reply(const vtest::HTTPRequestRecord& request) {
        std::lock_guard guard(_lock);
        _targets.push_back(request.target);
        vtest::HTTPReply answer;
        auto found = _pages.find(request.target);
        if (found == _pages.end()) {
            answer.status = 404;
            return answer;
        }
        answer.headers = {{"Content-Type", "text/xml"}};
        answer.body = found->second;
        return answer;
    }

    std::mutex _lock;
    std::map<std::string, std::string> _pages;
    std::vector<std::string> _targets;
    LoopbackTrust _trust;
    vtest::LoopbackHTTPServer _server;
};

// The channel schema in the test's bundle, so that served XML pages pass validation.
inline void linkChannelSchema(const std::string& bundle) {
    std::filesystem::create_directories(bundle);
    std::filesystem::create_symlink(std::string(VIMMERA_SOURCE_RESOURCES) + "/krx.xsd", bundle + "/krx.xsd");
    KRXBaseFeedDocumentFactory::resetSchemaForTesting();
}

inline std::string identifierOf(const GXControl* control) { return control ? control->identifier() : std::string(); }

// The list tells its delegate of a focused row once its motion has stopped; the tests of timing
// tell it directly.
inline void focus(KRXListPreviewController& screen, GXListView& list, int32_t section, int32_t row) {
    screen.listDidFocusItemAtIndexPath(list, pf::IndexPath::make(section, row).get());
}

// Runs the main loop until the condition holds: answers from the server come on its threads.
inline bool waitFor(vtest::UIHarness& ui, const std::function<bool()>& condition) {
    return vtest::runHarnessUntil(ui, condition);
}

}  // namespace listtest

namespace listtest {

// The factory's own row for a key, so that a test's registry can hold the real makers it needs.
inline KRXFeedControlTypeRow realRow(const std::string& key) {
    for (const KRXFeedControlTypeRow& row : KRXFeedControlFactory::registryTable())
        if (row.keys[0] == key || (row.keys[1] && row.keys[1] == key)) return row;
    ADD_FAILURE() << "no row " << key;
    return {};
}

// The rows of XML list pages: a menu item named by its id.
inline pf::Ref<GXControl> elementRowMaker(KRXFeedElement& element) {
    ++made().rows;
    auto item = pf::make<GXMenuItem>();
    item->setIdentifier(element.identifier().value_or(""));
    item->setText(element.identifier().value_or(""));
    return item;
}

// A "list-by-navigation" page: its header ("tab-with-title" or "tumbler-with-subtitle"), its
// lists as (title, URL) and its rows.
inline pf::Value navigationPage(const char* headerType, std::optional<std::string> title,
                                std::vector<std::pair<std::string, std::string>> lists, std::vector<pf::Value> rows,
                                int current = 0) {
    pf::Value shape = page(std::move(rows), "list-by-navigation");
    pf::Value header = pf::Value::dictionary({{"type", headerType}, {"subtitle", "Pick one"}});
    if (title) header.setObjectForKey(*title, "title");
    pf::Value pageType = shape["page-type"];
    pageType.setObjectForKey(pf::Value::dictionary({{"header", header}}), "template-parameters");
    shape.setObjectForKey(pageType, "page-type");
    pf::Value items = pf::Value::array();
    for (const auto& [name, url] : lists) items.append(pf::Value::dictionary({{"title", name}, {"url", url}}));
    shape.setObjectForKey(pf::Value::dictionary({{"items", items}, {"current-item-index", current}}), "navigation");
    return shape;
}

}  // namespace listtest
