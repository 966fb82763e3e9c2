// Channel script objects against what a script or native code would do without them: krx.uuid()
// and localStorage.getItem against plain script functions, krx.crypto.SHA256 of 1 MiB against
// pf::sha256 on the same bytes, and 10,000 localStorage.setItem calls (each saving the channel's
// preference file) against one property-list write of the same 10,000 entries. Page pictures: a
// 600 x 900 poster decorated with a reflection and a border against a plain resample of the same
// picture to the same size, and requiredURLs of a page with 200 required images against the same
// eight queries evaluated straight with libxml2. Resource archives: unpacking a 9 MiB channel
// archive with the reader's checks against GNU tar's "tar xzf" of the same file. Script
// networking: an asynchronous 8 MiB GET and 1,000 small sequential GETs through XMLHttpRequest
// against the same loads through pf::URLConnection, from a server on 127.0.0.1. Page screens: the
// control factory's preferred heights of 10,000 rows of fixed-height types against a bare
// std::unordered_map<std::string, float> lookup of the same types. Poster overlays: 1,000
// overlayID calls against 1,000 SHA-1 hex digests of the text they name. Page updates: one
// evaluation of 100 setAttribute calls on a shown page of 200 elements (the edits, their one
// coalesced update and the rebuilt page model) against one build of the same page with the page
// document factory. Player delegate: 1,000 time ticks into a channel script that defines
// playerTimeDidChange against the same ticks into one that defines none. Posters: refreshing 1,000
// movie posters in place with the same artwork against making 1,000 new ones from the same data.
// Shelves: making a 20-item dictionary shelf 1,000 times through the control factory against
// 1,000 bare media shelves given one data source of the same page.
// Banners: 1,000 full layouts of a banner with every part against 1,000 layouts of a
// GXPanelControl holding the same children. Catalog agent: a loaded 200-item page through the
// channel agent (document, screen, notification) against building its document alone. Scroller
// pages: the screen of a 20-item scroller page dictionary (header, column, grid, scroll control)
// against making its header and 20 items with the control factory alone. List pages: 200 focus
// moves over a 500-row list-with-preview page against the same rows and previews made for a bare
// media menu view.

#include "Compare.h"

#include "merchants/KRXDictionaryFeedResource.h"
#include "merchants/KRXFeedEvaluator.h"
#include "merchants/KRXPreferenceFeedResource.h"
#include "channels/screens/KRXBannerView.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "channels/screens/KRXFeedDataSource.h"
#include "channels/screens/KRXFeedScrollerController.h"
#include "channels/screens/KRXListPreviewController.h"
#include "ui/lists/GXMediaMenuView.h"
#include "channels/screens/KRXImagePosterDecorator.h"
#include "channels/screens/KRXXMLDocumentKRXAdditions.h"
#include "channels/script/KRXResourceArchive.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXFeedMerchantPlayerDelegate.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSXMLHttpRequest.h"
#include "channels/pages/KRXFeedDocument.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/KRXURLDocument.h"
#include "channels/pages/KRXFeedCatalogAgent.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/screens/KRXUpdatable.h"
#include "channels/script/KRXInstallScriptDOM.h"
#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXJSPageDocumentUpdating.h"
#include "platform/foundation/Bundle.h"
#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXXMLDocument.h"
#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXVendorBag.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXPosterOverlayControl.h"
#include "ui/controllers/GXController.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXMediaShelfView.h"
#include "VimmeraBuildPaths.h"

#include <libxml/xpath.h>

#include <unordered_map>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>

namespace {

// A box root of the benchmark's own, so the channel's saved values land nowhere else.
const std::string& benchRoot() {
    static const std::string root = [] {
        char folder[] = "/tmp/vimmera-channels-bench-XXXXXX";
        std::string made = ::mkdtemp(folder) ? folder : "/tmp";
        ::setenv("VIMMERA_ROOT", made.c_str(), 1);
        return made;
    }();
    return root;
}

pf::Ref<KRXJSContext> makeContext(const std::string& merchantIdentifier) {
    (void)benchRoot();
    auto bag = pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", merchantIdentifier}}), false);
    auto merchant = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
    return KRXJSContext::contextWithConfigurationMerchant(KRXJSContext::kKRXJSContextConfigurationApplication, merchant);
}

// Evaluates the text inside the context and waits for it, however long it takes.
void evaluate(const pf::Ref<KRXJSContext>& context, const std::string& script) {
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    context->evaluate([&](JSContextRef js) {
        KRXJSEvaluateScript(js, script, "", nullptr);
        std::lock_guard guard(lock);
        done = true;
        ran.notify_all();
    });
    std::unique_lock guard(lock);
    ran.wait(guard, [&] { return done; });
}

void UUIDFromScript(benchmark::State& state) {
    auto context = makeContext("bench-uuid");
    evaluate(context, "var n = 0; function plain() { return 'ABCDEF01-2345-6789-ABCD-EF0123456789' + (n++ & 1); }");
    vbench::compareRounds(
        state, [&] { evaluate(context, "for (var i = 0; i < 10000; i++) krx.uuid();"); },
        [&] { evaluate(context, "for (var i = 0; i < 10000; i++) plain();"); }, 100.0);
    context->destroy();
}
BENCHMARK(UUIDFromScript)->Iterations(20)->Unit(benchmark::kMillisecond);

void LocalStorageRead(benchmark::State& state) {
    auto context = makeContext("bench-read");
    evaluate(context, "krx.localStorage.setItem('k', 'value'); var table = {k: 'value'};"
                      "function plain(key) { return table[key]; }");
    vbench::compareRounds(
        state, [&] { evaluate(context, "for (var i = 0; i < 1000; i++) krx.localStorage.getItem('k');"); },
        [&] { evaluate(context, "for (var i = 0; i < 1000; i++) plain('k');"); }, 300.0);
    context->destroy();
}
BENCHMARK(LocalStorageRead)->Iterations(10)->Unit(benchmark::kMillisecond);

void SHA256OfAMebibyte(benchmark::State& state) {
    auto context = makeContext("bench-digest");
    evaluate(context, "var text = 'a'.repeat(1 << 20);");
    const std::string text(1 << 20, 'a');
    vbench::compareRounds(
        state, [&] { evaluate(context, "krx.crypto.SHA256(text);"); },
        [&] { benchmark::DoNotOptimize(pf::sha256(text)); }, 100.0);
    context->destroy();
}
BENCHMARK(SHA256OfAMebibyte)->Iterations(20)->Unit(benchmark::kMillisecond);

void TenThousandItemsSaved(benchmark::State& state) {
    auto context = makeContext("bench-write");
    pf::Value::Dictionary entries;
    for (int i = 0; i < 10000; ++i) entries.emplace("k" + std::to_string(i), i);
    const pf::Value dictionary(std::move(entries));
    const std::string path = benchRoot() + "/reference.plist";
    vbench::compareRounds(
        state, [&] { evaluate(context, "krx.localStorage.clear(); for (var i = 0; i < 10000; i++) krx.localStorage.setItem('k' + i, i);"); },
        [&] { (void)pf::writePropertyListToFile(dictionary, path, pf::PropertyListFormat::XML, nullptr, 0600); }, 1000.0);
    context->destroy();
}
BENCHMARK(TenThousandItemsSaved)->Iterations(2)->Unit(benchmark::kMillisecond);

void PreferredHeightsOfTenThousandRows(benchmark::State& state) {
    const std::vector<std::pair<const char*, float>> kinds = {
        {"one-line-menu-item", 52}, {"two-line-menu-item", 75}, {"poster-menu-item", 105}, {"action-button", 100}};
    std::vector<pf::Value> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back(pf::Value::dictionary({{"type", kinds[size_t(i) % kinds.size()].first}, {"identifier", i}}));
    std::unordered_map<std::string, float> bare;
    for (const auto& [type, height] : kinds) bare.emplace(type, height);
    KRXFeedControlFactory::preferredHeightForDictionary(rows[0]);  // builds the registry
    vbench::compareRounds(
        state,
        [&] {
            float total = 0;
            for (const pf::Value& row : rows) total += KRXFeedControlFactory::preferredHeightForDictionary(row);
            benchmark::DoNotOptimize(total);
        },
        [&] {
            float total = 0;
            for (const pf::Value& row : rows) {
                auto found = bare.find(row["type"].stringValue());
                total += found == bare.end() ? 0 : found->second;
            }
            benchmark::DoNotOptimize(total);
        },
        3.0);
}
BENCHMARK(PreferredHeightsOfTenThousandRows)->Iterations(20)->Unit(benchmark::kMillisecond);

void ThousandMoviePostersRefreshed(benchmark::State& state) {
    std::vector<pf::Value> items;
    for (int i = 0; i < 1000; ++i)
        items.push_back(pf::Value::dictionary({{"type", "movie-poster"},
                                               {"title", "Film " + std::to_string(i)},
                                               {"subtitle", "2019"},
                                               {"image", "http://127.0.0.1:9/poster" + std::to_string(i) + ".png"}}));
    const pf::Ref<GXMerchant> merchant = pf::make<GXMerchant>();
    std::vector<pf::Ref<GXControl>> posters;
    for (const pf::Value& item : items) posters.push_back(KRXFeedControlFactory::controlForDictionaryMerchant(item, merchant));
    vbench::compareRounds(
        state,
        [&] {
            for (size_t i = 0; i < items.size(); ++i)
                benchmark::DoNotOptimize(
                    KRXFeedControlFactory::updateControlWithDictionaryMerchant(*posters[i], items[i], merchant));
        },
        [&] {
            for (const pf::Value& item : items)
                benchmark::DoNotOptimize(KRXFeedControlFactory::controlForDictionaryMerchant(item, merchant));
        },
        1.0);
}
BENCHMARK(ThousandMoviePostersRefreshed)->Iterations(10)->Unit(benchmark::kMillisecond);

void ThousandDictionaryShelves(benchmark::State& state) {
    pf::Value items = pf::Value::array();
    for (int i = 0; i < 20; ++i)
        items.append(pf::Value::dictionary({{"type", "movie-poster"}, {"identifier", "m" + std::to_string(i)},
                                            {"title", "Film " + std::to_string(i)}}));
    const pf::Value shelf = pf::Value::dictionary({{"type", "shelf"}, {"identifier", "s"}, {"items", items}});
    const pf::Ref<GXMerchant> merchant = pf::make<GXMerchant>();
    const auto source = pf::make<KRXFeedDataSource>(shelf);
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 1000; ++i)
                benchmark::DoNotOptimize(KRXFeedControlFactory::controlForDictionaryMerchant(shelf, merchant));
        },
        [&] {
            for (int i = 0; i < 1000; ++i) {
                auto bare = pf::make<GXMediaShelfView>();
                bare->setDataSource(pf::IWeak<GXMediaShelfViewDataSource>(source));
                bare->setDelegate(pf::IWeak<GXMediaShelfViewDelegate>(source));
                benchmark::DoNotOptimize(bare);
            }
        },
        4.0);
}
BENCHMARK(ThousandDictionaryShelves)->Iterations(10)->Unit(benchmark::kMillisecond);
// The parts of a banner: title, subtitle, footer and summary texts, decorator, rating, a row of
// controls for buttons and a strip for badges.
struct BannerParts {
    std::vector<pf::Ref<GXTextControl>> texts;
    pf::Ref<GXImageControl> decorator, rating;
    pf::Ref<GXControl> buttons, badges;

    BannerParts() {
        for (const char* string : {"The Show", "Season 2", "New episodes on Fridays", "What the show is about."}) {
            auto text = GXTextControl::textControl();
            text->setTextWithAttributes(string, GXTextAttributesForFontStyle(23, 0, nullptr, 0, 3));
            texts.push_back(text);
        }
        decorator = GXImageControl::imageControl();
        rating = GXImageControl::imageControl();
        buttons = GXControl::control();
        badges = GXControl::control();
    }
    std::vector<pf::Ref<GXControl>> all() const {
        std::vector<pf::Ref<GXControl>> controls(texts.begin(), texts.end());
        for (const auto& control : {pf::Ref<GXControl>(decorator), pf::Ref<GXControl>(rating), buttons, badges})
            controls.push_back(control);
        return controls;
    }
};

void ThousandBannerLayouts(benchmark::State& state) {
    BannerParts bannerParts, panelParts;
    auto banner = pf::make<KRXBannerView>();
    banner->setTitleView(bannerParts.texts[0]);
    banner->setSubtitleView(bannerParts.texts[1]);
    banner->setFooterView(bannerParts.texts[2]);
    banner->setSummaryView(bannerParts.texts[3]);
    banner->setDecoratorImage(bannerParts.decorator);
    banner->setRatingView(bannerParts.rating);
    banner->setButtonsPanel(bannerParts.buttons);
    banner->setBadgesView(bannerParts.badges);
    banner->setImageTitleAlignment(1);
    banner->setFrame({0, 0, 1280, 400});
    auto panel = pf::make<GXPanelControl>();
    for (const auto& control : panelParts.all()) panel->addSubview(control);
    panel->setFrame({0, 0, 1280, 400});
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 1000; ++i) banner->layoutSubcontrols();
        },
        [&] {
            for (int i = 0; i < 1000; ++i) panel->layoutSubcontrols();
        },
        3.0);
}
BENCHMARK(ThousandBannerLayouts)->Iterations(10)->Unit(benchmark::kMillisecond);

void DecoratedPoster(benchmark::State& state) {
    std::vector<uint32_t> pixels(size_t(600) * 900);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    auto picture = KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(600, 900, pixels.data()), false);
    auto decorator = pf::make<KRXImagePosterDecorator>();
    decorator->setReflectionHeight(90);
    decorator->setReflectionGradientFactor(0.5f);
    decorator->setBorderWidth(2);
    decorator->setBorderColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(decorator->decorateScaledToSizeCrop(picture, {400, 600}, false)); },
        [&] { benchmark::DoNotOptimize(picture->image()->scaledToSize(400, 600)); }, 6.0);
}
BENCHMARK(DecoratedPoster)->Iterations(20)->Unit(benchmark::kMillisecond);

void OverlayIdentifiers(benchmark::State& state) {
    auto overlay = pf::make<GXPosterOverlayControl>();
    overlay->setCoverPercentage(0.25f);
    overlay->setOverlayFlowMode(GXPosterOverlayControl::kFlowTextThenBadge);
    overlay->setTitleWithAttributes("Title", GXTextAttributesForFontStyle(16, 0, nullptr, 0, 3));
    overlay->setSubtitleWithAttributes("Subtitle", GXTextAttributesForFontStyle(12, 0, nullptr, 0, 3));
    overlay->setBadge(GXImageControl::imageControl());
    overlay->setBadgeName("b.png");
    const std::string text = "_SIZE:0.250000_FLOWMODE:1_HASSUBTITLE_HASTITLE_badge:b.png";
    vbench::compareRounds(
        state,
        [&] {
            for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(overlay->overlayID());
        },
        [&] {
            for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(pf::hexString(pf::sha1(text)));
        },
        3.0);
}
BENCHMARK(OverlayIdentifiers)->Iterations(20)->Unit(benchmark::kMillisecond);

void RequiredURLsOfALargePage(benchmark::State& state) {
    std::string page = "<krx><body>";
    for (int i = 0; i < 200; ++i)
        page += "<image required=\"true\" src720=\"http://h/" + std::to_string(i) + ".png\"/>";
    page += "</body></krx>";
    auto document = KRXXMLDocument::initWithDataError(page, nullptr);
    std::vector<std::string> queries = KRXRequiredURLsTextQueries();
    for (const std::string& query : KRXRequiredURLsImageQueries()) queries.push_back(query);
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(requiredURLs(*document)); },
        [&] {
            size_t found = 0;
            xmlXPathContextPtr context = xmlXPathNewContext(document->xmlDocument());
            for (const std::string& query : queries) {
                xmlXPathObjectPtr result = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), context);
                if (result && result->nodesetval) found += size_t(result->nodesetval->nodeNr);
                xmlXPathFreeObject(result);
            }
            xmlXPathFreeContext(context);
            benchmark::DoNotOptimize(found);
        },
        4.0);
}
BENCHMARK(RequiredURLsOfALargePage)->Iterations(20)->Unit(benchmark::kMillisecond);

void ResourceArchiveOf9MiB(benchmark::State& state) {
    // Nine files of 1 MiB that gzip cannot shrink, so the archive itself is about 9 MiB.
    const std::string base = benchRoot() + "/archive";
    const std::string source = base + "/src/boot";
    if (!pf::createDirectory(source, true)) {
        state.SkipWithError("cannot make the source folder");
        return;
    }
    std::mt19937 random(7);
    for (int i = 0; i < 9; ++i) {
        std::string bytes(1 << 20, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        (void)pf::writeFileAtomically(source + "/part" + std::to_string(i) + ".bin", bytes);
    }
    const std::string archive = base + "/boot.tgz";
    if (std::system(("tar czf " + archive + " -C " + base + "/src boot").c_str()) != 0) {
        state.SkipWithError("tar could not make the archive");
        return;
    }
    const std::string ours = base + "/ours", theirs = base + "/theirs";
    vbench::compareRounds(
        state,
        [&] {
            (void)pf::removeItem(ours);
            (void)pf::createDirectory(ours, true);
            benchmark::DoNotOptimize(KRXExtractResourceArchiveAtPath(archive, ours));
        },
        [&] {
            (void)pf::removeItem(theirs);
            (void)pf::createDirectory(theirs, true);
            benchmark::DoNotOptimize(std::system(("tar xzf " + archive + " -C " + theirs).c_str()));
        },
        1.5);
    (void)pf::removeItem(base);
}
BENCHMARK(ResourceArchiveOf9MiB)->Iterations(10)->Unit(benchmark::kMillisecond);

// A page of 10,000 entries, 2,000 of them expressions, against a deep copy of the same page:
// the evaluation's cost over the walk itself.
pf::Value deepCopy(const pf::Value& value) {
    if (value.isDictionary()) {
        pf::Value copy = pf::Value::dictionary();
        for (const auto& [key, item] : value.dictionaryValue()) copy.setObjectForKey(deepCopy(item), key);
        return copy;
    }
    if (value.isArray()) {
        pf::Value copy = pf::Value::array();
        for (const pf::Value& item : value.arrayValue()) copy.append(deepCopy(item));
        return copy;
    }
    if (value.isString()) return pf::Value(std::string(value.stringValue()));
    return value;
}

void PageExpressionsEvaluated(benchmark::State& state) {
    auto resource = pf::make<KRXDictionaryFeedResource>();
    resource->setFeedResourceNamed(pf::Value(1), "flag");
    resource->setFeedResourceNamed(pf::Value("title"), "name");
    pf::Value page = pf::Value::array();
    for (int row = 0; row < 1000; ++row) {
        pf::Value entry = pf::Value::dictionary();
        for (int column = 0; column < 8; ++column) entry.setObjectForKey(pf::Value("plain text " + std::to_string(column)), "c" + std::to_string(column));
        entry.setObjectForKey(pf::Value("#if-else //flag \"yes\" \"no\""), "e0");
        entry.setObjectForKey(pf::Value("resource://name"), "e1");
        page.append(std::move(entry));
    }
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(KRXFeedEvaluator::evaluatePlistWithFeedResource(page, resource.get())); },
        [&] { benchmark::DoNotOptimize(deepCopy(page)); }, 3.0);
}
BENCHMARK(PageExpressionsEvaluated)->Iterations(20)->Unit(benchmark::kMillisecond);

// 1,000 writes to a preference store (one file write for the burst) against one property-list
// write of the same dictionary.
void PreferenceBurstSaved(benchmark::State& state) {
    const std::string folder = pf::boxPath("/tmp/bench-preferences");
    (void)pf::createDirectory(folder, true);
    const std::string path = folder + "/preferences.plist";
    pf::Value values = pf::Value::dictionary();
    for (int i = 0; i < 1000; ++i) values.setObjectForKey(pf::Value(i), "name" + std::to_string(i));
    vbench::compareRounds(
        state,
        [&] {
            auto store = KRXPreferenceFeedResource::initWithPath(path);
            for (int i = 0; i < 1000; ++i) store->setFeedResourceNamed(pf::Value(i), "name" + std::to_string(i));
            for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0.0);
            store->prefsWriteQueue()->sync([] {});
        },
        [&] { (void)pf::writePropertyListToFile(values, path + ".reference", pf::PropertyListFormat::Binary); }, 4.0);
    (void)pf::removeItem(folder);
}
BENCHMARK(PreferenceBurstSaved)->Iterations(10)->Unit(benchmark::kMillisecond);

// "/large" answers 8 MiB, anything else a few bytes.
vtest::HTTPReply networkReply(const vtest::HTTPRequestRecord& request) {
    vtest::HTTPReply reply;
    reply.body = request.target == "/large" ? std::string(8 << 20, 'x') : std::string("small");
    return reply;
}

// Waits until the script sets `done`, which the benchmark's scripts do at their last state 4.
void waitForDone(const pf::Ref<KRXJSContext>& context) {
    for (;;) {
        std::mutex lock;
        std::condition_variable ran;
        bool answered = false, finished = false;
        context->evaluate([&](JSContextRef js) {
            JSValueRef value = KRXJSEvaluateScript(js, "done", "", nullptr);
            std::lock_guard guard(lock);
            finished = value && JSValueToBoolean(js, value);
            answered = true;
            ran.notify_all();
        });
        std::unique_lock guard(lock);
        ran.wait(guard, [&] { return answered; });
        if (finished) return;
        guard.unlock();
        pf::RunLoop::main()->runOnce(0.001);
    }
}

// One asynchronous load through a URL connection, waited for on the calling thread.
class WaitingDelegate final : public pf::Object, public pf::URLConnectionDelegate {
public:
    void connectionDidReceiveData(pf::URLConnection&, const pf::Bytes& data) override { received += data.size(); }
    void connectionDidFailWithError(pf::URLConnection&, const pf::Ref<pf::Error>&) override { finish(); }
    void connectionDidFinishLoading(pf::URLConnection&) override { finish(); }
    void wait() {
        std::unique_lock guard(lock);
        ended.wait(guard, [&] { return done; });
    }
    size_t received = 0;

private:
    ~WaitingDelegate() override = default;
    void finish() {
        std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    }
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
};

void connectionLoad(const std::string& url) {
    auto delegate = pf::make<WaitingDelegate>();
    auto connection = pf::make<pf::URLConnection>(pf::URLRequest(pf::URL::URLWithString(url)),
                                                  pf::IWeak<pf::URLConnectionDelegate>(delegate), false);
    connection->setDelegateQueue(pf::DispatchQueue::serial("bench.connection"));
    connection->start();
    delegate->wait();
    benchmark::DoNotOptimize(delegate->received);
}

void ScriptGetOf8MiB(benchmark::State& state) {
    KRXInstallScriptNetworking();
    vtest::LoopbackHTTPServer server(networkReply);
    auto context = makeContext("bench-xhr");
    const std::string url = server.url("/large");
    vbench::compareRounds(
        state,
        [&] {
            evaluate(context, "var done = false; var x = new XMLHttpRequest();"
                              "x.onreadystatechange = function() { if (x.readyState == 4) done = true; };"
                              "x.open('GET', '" + url + "'); x.send();");
            waitForDone(context);
        },
        [&] { connectionLoad(url); }, 3.0);
    context->destroy();
}
BENCHMARK(ScriptGetOf8MiB)->Iterations(5)->Unit(benchmark::kMillisecond);

void ScriptThousandSmallGets(benchmark::State& state) {
    KRXInstallScriptNetworking();
    vtest::LoopbackHTTPServer server(networkReply);
    auto context = makeContext("bench-xhr-small");
    const std::string url = server.url("/small");
    vbench::compareRounds(
        state,
        [&] {
            evaluate(context, "var done = false; var left = 1000; function next() { var x = new XMLHttpRequest();"
                              "  x.onreadystatechange = function() { if (x.readyState != 4) return;"
                              "    if (--left == 0) done = true; else next(); };"
                              "  x.open('GET', '" + url + "'); x.send(); } next();");
            waitForDone(context);
        },
        [&] {
            for (int i = 0; i < 1000; ++i) connectionLoad(url);
        },
        2.0);
    context->destroy();
}
BENCHMARK(ScriptThousandSmallGets)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The screen of a shown page: it only counts the updates it is given.
class CountingPage final : public pf::Object, public KRXUpdatable {
public:
    void updateWithPropertyList(const pf::Value&) override {}
    void updateWithFeedElement(KRXFeedRootElement&) override { ++updates; }
    int updates = 0;  // main thread

private:
    ~CountingPage() override = default;
};

std::string pageOfTwoHundredElements() {
    std::string page = "<krx><body><dialog id=\"d\"><title>T</title><description>D</description>";
    for (int i = 0; i < 197; ++i) page += "<extra n=\"" + std::to_string(i) + "\"/>";
    return page + "</dialog></body></krx>";
}

void HundredEditsOfAShownPage(benchmark::State& state) {
    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);  // the channel schema
    KRXInstallScriptDOM();
    KRXJSPageDocumentUpdating::installDocumentUpdateHandler();
    pf::Ref<KRXJSContext> context = makeContext("page-updates");
    const std::string page = pageOfTwoHundredElements();
    evaluate(context, "var d = krx.parseXML('" + page + "'); var e = d.getElementById('d');");
    // The script's own document, shown as a page whose screen counts its updates.
    auto shown = std::make_shared<pf::Ref<KRXXMLDocument>>();
    // A wait that gives up leaves no shown document, and the page is then built without it.
    (void)context->evaluateSynchronously([shown](JSContextRef js) {
        JSValueRef value = KRXJSEvaluateScript(js, "d", "", nullptr);
        if (auto document = KRXJSDocument::documentFromValueInContextException(value, js, nullptr))
            *shown = document->xmlDocument();
    });
    pf::Ref<KRXFeedDocument> feedDocument =
        KRXFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
            KRXXMLDocument::initWithDataError(page, nullptr), context->merchant(), std::nullopt, context, *shown, nullptr);
    auto screen = pf::make<CountingPage>();
    if (feedDocument) feedDocument->setFeedController(pf::IRef<KRXUpdatable>(screen, screen.get()));
    int round = 0;
    vbench::compareRounds(
        state,
        [&] {
            const int before = screen->updates;
            evaluate(context, "for (var i = 0; i < 100; i++) e.setAttribute('n', 'r" + std::to_string(++round) + "-' + i);");
            while (screen->updates == before) pf::RunLoop::main()->runOnce(0.001);
        },
        [&] {
            benchmark::DoNotOptimize(KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
                page, context->merchant(), std::nullopt, nullptr));
        },
        3.0);
    bool destroyed = false;
    context->destroy([&] { destroyed = true; });
    while (!destroyed) pf::RunLoop::main()->runOnce(0.001);
}
BENCHMARK(HundredEditsOfAShownPage)->Iterations(20)->Unit(benchmark::kMillisecond);

// Player delegate: 1,000 time ticks handed to a channel's script that defines playerTimeDidChange
// (queued, a newer tick taking the place of one still waiting) against the same ticks to a script
// that defines none, each round waiting until the context has run what was queued.
pf::Ref<KRXFeedMerchantPlayerDelegate> answeredDelegate(const pf::Ref<KRXFeedMerchant>& merchant) {
    bool done = false;
    merchant->_installJavascriptWithConfigurationCompletionHandler(KRXJSContext::kKRXJSContextConfigurationApplication,
                                                                   [&](bool, bool) { done = true; });
    while (!done) pf::RunLoop::main()->runOnce(0.001);
    auto delegate = pf::dynamicCast<KRXFeedMerchantPlayerDelegate>(merchant->playerDelegate().object());
    // The definitions come back through the context; two rounds of it are enough for an answer.
    for (int i = 0; i < 2; ++i) evaluate(merchant->javaScriptContext(), "0");
    for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0.01);
    return delegate;
}

void PlayerTimeTicks(benchmark::State& state) {
    const std::string key = benchRoot() + "/ticks-key.pem", certificate = benchRoot() + "/ticks-ca.pem";
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + certificate + " >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0) {
        state.SkipWithError("no certificate");
        return;
    }
    vtest::LoopbackHTTPServer server(
        [](const vtest::HTTPRequestRecord& request) {
            vtest::HTTPReply reply;
            reply.body = request.target == "/ticks.js"
                             ? "krx.player = krx.player || {}; var ticks = 0; krx.player.playerTimeDidChange = function(t) { ticks++; };"
                             : "var ticks = 0;";
            return reply;
        },
        certificate, key);
    KRXJSContext::setExtraTrustAnchorFile(certificate);
    auto merchantFor = [&](const std::string& identifier, const std::string& path) {
        auto bag = pf::make<KRXVendorBag>(
            pf::Value::dictionary({{"merchant", identifier}, {"javascript-url", server.url(path)}}), false);
        return pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(bag));
    };
    auto listening = merchantFor("bench-ticks", "/ticks.js");
    auto deaf = merchantFor("bench-no-ticks", "/none.js");
    auto ours = answeredDelegate(listening);
    auto reference = answeredDelegate(deaf);
    if (!ours || !reference || ours->functions().empty()) {
        state.SkipWithError("the script's callbacks were not found");
        return;
    }
    auto ticks = [](const pf::Ref<KRXFeedMerchantPlayerDelegate>& delegate, const pf::Ref<KRXFeedMerchant>& merchant) {
        for (int i = 0; i < 1000; ++i) delegate->playerTimeDidChange(i * 0.25);
        evaluate(merchant->javaScriptContext(), "0");
    };
    vbench::compareRounds(state, [&] { ticks(ours, listening); }, [&] { ticks(reference, deaf); }, 50.0);
    for (const auto& merchant : {listening, deaf}) merchant->_tearDownApp();
    KRXJSContext::setExtraTrustAnchorFile("");
}
BENCHMARK(PlayerTimeTicks)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

// Catalog agent: a loaded 200-item list page through KRXFeedCatalogAgent::processResponseDocument
// (document built on a global queue, the screen made by the control factory, the outcome posted on
// the main thread) against building the same page's document alone from the same loaded response.
void CatalogAgentOfATwoHundredItemPage(benchmark::State& state) {
    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);  // the channel schema
    KRXInstallScriptDOM();
    (void)benchRoot();
    auto merchant = pf::make<KRXFeedMerchant>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "bench-catalog"}}), false)));
    std::string page = "<krx><body><listWithPreview id=\"l\"><menu><sections><menuSection><items>";
    for (int i = 0; i < 200; ++i)
        page += "<oneLineMenuItem id=\"i" + std::to_string(i) + "\"><label>Item " + std::to_string(i) + "</label></oneLineMenuItem>";
    page += "</items></menuSection></sections></menu></listWithPreview></body></krx>";
    auto request = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString("https://bench.test/p/list.xml"));
    pf::Ref<KRXURLDocument> response = KRXURLDocument::documentWithRequestPropertiesForMerchant(request, merchant);
    response->setMetadataForKey(pf::Value(request), kKRXCatalogLoadedMetadataKey);
    response->setContent(pf::Bytes(page.begin(), page.end()));
    int answered = 0;
    pf::Ref<pf::Object> token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAsyncControlCreationNotification, request.get(), nullptr, [&](pf::Notification*) { ++answered; });
    vbench::compareRounds(
        state,
        [&] {
            const int before = answered;
            KRXFeedCatalogAgent::shared().processResponseDocument(response);
            while (answered == before) pf::RunLoop::main()->runOnce(0.001);
        },
        [&] { benchmark::DoNotOptimize(KRXFeedDocumentFactory::feedDocumentFromURLDocumentError(*response, nullptr)); },
        3.0);
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}
BENCHMARK(CatalogAgentOfATwoHundredItemPage)->Iterations(20)->Unit(benchmark::kMillisecond);

// Scroller pages: the whole screen of a page of a header and 20 posters against the 21 controls
// the factory makes for it, which the screen only stacks into its column.
void TwentyItemScrollerPage(benchmark::State& state) {
    pf::Value items = pf::Value::array();
    for (int i = 0; i < 20; ++i)
        items.append(pf::Value::dictionary({{"type", "movie-poster"}, {"identifier", "m" + std::to_string(i)},
                                            {"title", "Film " + std::to_string(i)}}));
    const pf::Value header = pf::Value::dictionary({{"type", "simple-header"}, {"title", "Featured"}});
    const pf::Value page = pf::Value::dictionary(
        {{"identifier", "bench.scroller"},
         {"page-type", pf::Value::dictionary({{"template-name", "scroller"},
                                              {"template-parameters", pf::Value::dictionary({{"header", header}})}})},
         {"items", items}});
    const pf::Ref<GXMerchant> merchant = pf::make<GXMerchant>();
    vbench::compareRounds(
        state, [&] { benchmark::DoNotOptimize(KRXFeedScrollerController::initWithDictionary(page)); },
        [&] {
            benchmark::DoNotOptimize(KRXFeedControlFactory::controlForDictionaryMerchant(header, merchant));
            for (size_t i = 0; i < items.count(); ++i)
                benchmark::DoNotOptimize(KRXFeedControlFactory::controlForDictionaryMerchant(items[i], merchant));
        },
        1.5);
}
BENCHMARK(TwentyItemScrollerPage)->Iterations(50)->Unit(benchmark::kMillisecond);

// List pages: 200 focus moves over a 500-row list-with-preview page (each row made, its inline
// preview shown) against the same rows and previews made by the factory for a bare media menu
// view, which the screen only looks up and hands on.
void FocusMovesOverAListWithPreview(benchmark::State& state) {
    pf::Value items = pf::Value::array();
    for (int i = 0; i < 500; ++i) {
        const std::string id = "r" + std::to_string(i);
        items.append(pf::Value::dictionary(
            {{"identifier", id},
             {"menu-item", pf::Value::dictionary({{"type", "one-line-menu-item"}, {"identifier", id}, {"title", "Row " + id}})},
             {"preview", pf::Value::dictionary({{"type", "long-description-preview"}, {"title", "Row " + id},
                                                {"summary", "What row " + id + " is about."}})}}));
    }
    const pf::Value page = pf::Value::dictionary(
        {{"identifier", "bench.list"},
         {"page-type", pf::Value::dictionary({{"template-name", "generic-collection"}})},
         {"items", items}});
    const pf::Ref<GXMerchant> merchant = pf::make<GXMerchant>();
    pf::Ref<KRXListPreviewController> screen = KRXListPreviewController::initWithDictionary(page);
    auto bare = pf::make<GXMediaMenuView>();
    int start = 0;
    vbench::compareRounds(
        state,
        [&] {
            GXListView& list = *screen->mediaMenuView()->list();
            for (int move = 0; move < 200; ++move) {
                auto path = pf::IndexPath::make(0, (start + move) % 500);
                benchmark::DoNotOptimize(screen->listMenuItemForRowAtIndexPath(list, *path));
                screen->listDidFocusItemAtIndexPath(list, path.get());
            }
            start += 200;
        },
        [&] {
            for (int move = 0; move < 200; ++move) {
                const pf::Value& item = items[size_t((start + move) % 500)];
                benchmark::DoNotOptimize(KRXFeedControlFactory::controlForDictionaryMerchant(item["menu-item"], merchant));
                bare->setPreview(KRXFeedControlFactory::controlForDictionaryMerchant(item["preview"], merchant));
            }
        },
        1.5);
}
BENCHMARK(FocusMovesOverAListWithPreview)->Iterations(20)->Unit(benchmark::kMillisecond);
