#include "platform/media/AssetDownloadSession.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/URLTask.h"
#include "platform/media/AssetCache.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFURLAsset.h"

namespace pf {

namespace {

Ref<PFURLAsset> assetOf(const Value& token) { return token["asset"].objectValueAs<PFURLAsset>(); }

}  // namespace

Ref<AssetDownloadSession> AssetDownloadSession::sessionWithDownloadToken(const Value& token) {
    Ref<PFURLAsset> asset = assetOf(token);
    if (!asset || !asset->options()[PFURLAssetCacheKey].objectValueAs<AssetCache>()) return nullptr;
    return make<AssetDownloadSession>(token);
}

AssetDownloadSession::AssetDownloadSession(Value token) : _token(std::move(token)) {}
AssetDownloadSession::~AssetDownloadSession() {
    if (_task) _task->cancel();
}

void AssetDownloadSession::startWithCompletion(Completion completion) {
    if (_task || _finished) return;
    _completion = std::move(completion);
    Ref<PFURLAsset> asset = assetOf(_token);
    Ref<AssetCache> cache = asset->options()[PFURLAssetCacheKey].objectValueAs<AssetCache>();
    URLRequest request(asset->URL());
    Value headers = asset->HTTPHeaderFields();
    for (const std::string& name : headers.allKeys())
        if (headers[name].isString()) request.setValueForHTTPHeaderField(headers[name].stringValue(), name);
    std::string key = asset->cacheKey();
    Weak<AssetDownloadSession> weakThis(this);
    _task = URLLoader::sharedLoader()->loadRequest(
        request, [weakThis, cache, key](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
            Ref<AssetDownloadSession> self = weakThis.strongRef();
            if (!self) return;
            if (!error && response && response->statusCode() >= 400)
                error = Error::withDescription(PFMediaErrorDomain, PFMediaErrorNetwork,
                                               "The server answered " + std::to_string(response->statusCode()) + ".");
            if (!error) (void)cache->storeDataForKey(data, key, &error);
            self->finish(error);
        });
}

void AssetDownloadSession::stop() {
    if (_finished) return;
    if (_task) _task->cancel();
    finish(Error::errorWithDomainCodeUserInfo(PFURLErrorDomain, PFURLErrorCancelled));
}

void AssetDownloadSession::finish(Ref<Error> error) {
    if (_finished) return;
    _finished = true;
    _task = nullptr;
    Completion completion = std::move(_completion);
    _completion = nullptr;
    if (completion) completion(std::move(error));
}

}  // namespace pf
