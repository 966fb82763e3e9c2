#pragma once

#include "channels/screens/KRXImageLoader.h"
#include "platform/services/KRXDataClient.h"

#include <JavaScriptCore/JSBase.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

class KRXDataType;
class KRXJSContext;
class KRXMerchant;
namespace pf {
class Timer;
}

// The data client through which a channel's script answers the data server's queries, chiefly
// the screen saver's questions for the channel's photos: each query goes to the script's
// `krx.onExecuteQuery` with a dictionary of what is asked and a callback object, and the photos,
// videos and collections the script answers become data items of this client.
//
// The script runs in a context of its own (the data-client configuration), made on the first
// query and thrown away 600 s after the last one or when the client disconnects. Every use of the
// context happens on one serial queue, which each query holds from the call of the script until
// its answer, or for at most 30 s: a script that stays silent ends the query as failed and a late
// answer is dropped, so that every query ends once.
//
//   no context --first query--> context (script fetched and evaluated) --queries--> context
//   context --600 s without a query, or disconnect--> no context
class KRXJSDataClient final : public KRXDataClient, public KRXImageLoader {
public:
    static constexpr double kContextPurgeSeconds = 600;
    static constexpr double kContextPurgeLeewaySeconds = 30;
    // How long a query waits for the script's answer.
    static constexpr double kScriptAnswerSeconds = 30;
    // How long making the context may wait for the script's fetch and first evaluation.
    static constexpr double kScriptLoadSeconds = 60;

    // "JSDataClient" followed by the merchant's identifier, client type 1.
    explicit KRXJSDataClient(pf::Ref<KRXMerchant> merchant);

    const pf::Ref<KRXMerchant>& merchant() const { return _merchant; }
    // Whether the script's context is made (from the first query until it is purged); any thread.
    bool hasJSContext() const;

    // Installs the maker the merchant coordinator asks for each channel's data client.
    static void installFactory();

    // The names between the data model and the script's dictionaries; empty or null for none.
    static std::string dataTypeToFeedType(const KRXDataType* type);
    static pf::Ref<KRXDataType> dataTypeFromFeedType(const std::string& feedType);
    static std::string dataPropertyToFeedProperty(const std::string& property);

    // What the script is asked: shuffle, range and equality filters of an items query (type 1);
    // null for any other query.
    static pf::Value _queryDictionaryForQuery(const KRXDataQuery& query);

    bool processQueryAsync(KRXDataQuery* query) const override;
    // The "src" of the picture of a script photo ("assets") or video ("previewImages") best
    // fitting the size, while connected; "" for anything else.
    std::string imageURLWithAssetSizeCrop(const pf::Ref<pf::Object>& asset, pf::Size size, bool crop) override;

    // Script data items load through the channel's own image loader, with their dictionaries.
    std::optional<std::string> imageKeyForObject(const pf::Value& object) override;
    pf::Ref<pf::Object> loadImageForObjectSizeCropCompletionHandler(const pf::Value& object, pf::Size size, bool crop,
                                                                    KRXImageLoadCompletion completion) override;
    void cancelLoad(const pf::Ref<pf::Object>& token) override;

protected:
    ~KRXJSDataClient() override;

    void concreteDataClientConnect() override;
    void concreteDataClientDisconnect() override;
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override;

private:
    struct QueryOutcome;
    // Given the context and the block that frees the queue.
    using AccessBlock = std::function<void(const pf::Ref<KRXJSContext>& context, std::function<void()> done)>;

    // On the queue: runs the block with the context (made first when there is none) and holds the
    // queue until the block's done has been called, or kScriptAnswerSeconds have passed (NO).
    // Without a context to be had, runs the failure block instead.
    bool _accessJSContextWithSuccessBlockFailureBlock(const AccessBlock& success, const std::function<void()>& failure);
    // On the queue: a context with the channel's script evaluated, or null.
    pf::Ref<KRXJSContext> _makeJSContext();
    // On the queue.
    // The context goes `seconds` from now unless a query comes first.
    void startPurgeTimer(double seconds);
    void cancelPurgeTimer();
    void purgeContext();
    void setJSContext(pf::Ref<KRXJSContext> context);
    // Inside the context: asks the script and sees that the outcome ends.
    void askScript(JSContextRef js, const pf::Ref<QueryOutcome>& outcome, const pf::Value& queryDictionary);

    const pf::Ref<KRXMerchant> _merchant;
    const pf::Ref<pf::DispatchQueue> _jsContextAccessQueue;
    // Queue only (and the destructor).
    pf::Ref<pf::Timer> _jsContextPurgeTimer;
    uint64_t _purgeGeneration = 0;
    // Set and used on the queue; the lock is for readers elsewhere.
    mutable std::mutex _jsContextLock;
    pf::Ref<KRXJSContext> _jsContext;
};
