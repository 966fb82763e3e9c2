/*
 * Forwards each call to the shared Duzuraz facade and holds the one replaceable object that
 * callers get from shared(). Since the operations are virtual, an object put in by setShared
 * receives the calls instead of the facade. A lock guards only the slot that holds the object, not
 * the forwarded calls. The requests for login and media return nothing; their results come later
 * as facade notifications.
 */
#include "Duzuraz/KRXCarrowFacadeCalls.h"

#include "Duzuraz/Duzuraz.h"

#include <mutex>

namespace {

// A function-local static is constructed at first use, even when threads race for it, so shared()
// works during static initialization as well.
std::mutex& slotLock() {
    static std::mutex lock;
    return lock;
}

std::shared_ptr<KRXCarrowFacadeCalls>& slot() {
    // The holder is allocated once and not deleted, so code that runs during process exit can
    // still read it.
    static auto* calls = new std::shared_ptr<KRXCarrowFacadeCalls>(std::make_shared<KRXCarrowFacadeCalls>());
    return *calls;
}

// The returned reference lives until the end of the calling statement, which keeps the facade held
// during the forwarded call.
pf::Ref<Duzuraz> facade() { return Duzuraz::sharedInstance(); }

}  // namespace

std::shared_ptr<KRXCarrowFacadeCalls> KRXCarrowFacadeCalls::shared() {
    // The caller gets its own shared_ptr copy made under the lock, so a setShared on another
    // thread cannot destroy the object in the middle of a call.
    std::lock_guard guard(slotLock());
    return slot();
}

void KRXCarrowFacadeCalls::setShared(std::shared_ptr<KRXCarrowFacadeCalls> calls) {
    std::lock_guard guard(slotLock());
    // Null is replaced by a new forwarding object, so the slot is not left empty and callers of
    // shared() can use the result without a null check.
    slot() = calls ? std::move(calls) : std::make_shared<KRXCarrowFacadeCalls>();
}

void KRXCarrowFacadeCalls::start(const std::string& deviceIdentifier, const std::string& vendorIdentifier,
                                 pf::IRef<KRXReadWriteFeedResource> feedStorage, const pf::Value& params) {
    facade()->startNewUidFeedStorageParams(deviceIdentifier, vendorIdentifier, std::move(feedStorage), params);
}

void KRXCarrowFacadeCalls::trustCAFile(const std::string& path, bool forApiHost) {
    // The ZADO path is set on every call; the API host's trust anchor changes only with
    // forApiHost, and passing false leaves an earlier anchor as it was.
    facade()->setZadoCAFilePath(path);
    if (forApiHost) facade()->setServiceTrustAnchorFile(path);
}

void KRXCarrowFacadeCalls::setLogToConsole(bool on) { facade()->setLogToConsole(on); }
void KRXCarrowFacadeCalls::debugHttp(bool on) { facade()->debugHttp(on); }
void KRXCarrowFacadeCalls::debugDzhlsProtocol(bool on) { facade()->debugDzhlsProtocol(on); }
void KRXCarrowFacadeCalls::mediaTrickplay(bool on) { facade()->mediaTrickplay(on); }

std::optional<pf::URLRequest> KRXCarrowFacadeCalls::urlRequest(const std::string& url, const pf::Value& params,
                                                               const std::optional<std::string>& method) {
    // An absent method is passed on as absent, so the choice of a default stays with the facade.
    return facade()->urlRequestParamsWithHttpMethod(url, params, method);
}

std::optional<std::string> KRXCarrowFacadeCalls::apiServerHostname() { return facade()->apiServerHostname(); }
void KRXCarrowFacadeCalls::registerDzhlsProtocol(bool on) { facade()->registerDzhlsProtocol(on); }
void KRXCarrowFacadeCalls::stopToTerminate(bool wait) { facade()->stopToTerminate(wait); }
void KRXCarrowFacadeCalls::loginRequired() { facade()->loginRequired(); }
void KRXCarrowFacadeCalls::login(const std::string& user, const std::string& password) {
    facade()->loginPassword(user, password);
}
void KRXCarrowFacadeCalls::logout() { facade()->logout(); }

// The channel asset's media calls.
void KRXCarrowFacadeCalls::mediaOpenParams(const std::string& url, const pf::Value& params) {
    Duzuraz::sharedInstance()->mediaOpenParams(url, params);
}
void KRXCarrowFacadeCalls::mediaClose() { Duzuraz::sharedInstance()->mediaClose(); }
void KRXCarrowFacadeCalls::mediaPlay(double seconds) { Duzuraz::sharedInstance()->mediaPlay(seconds); }
void KRXCarrowFacadeCalls::mediaPause(double seconds) { Duzuraz::sharedInstance()->mediaPause(seconds); }
void KRXCarrowFacadeCalls::mediaUnpause(double seconds) { Duzuraz::sharedInstance()->mediaUnpause(seconds); }
void KRXCarrowFacadeCalls::mediaStop(double seconds) { Duzuraz::sharedInstance()->mediaStop(seconds); }
void KRXCarrowFacadeCalls::mediaReposition(double seconds) { Duzuraz::sharedInstance()->mediaReposition(seconds); }
void KRXCarrowFacadeCalls::mediaEndReason(double seconds, const std::optional<std::string>& reason) {
    // The reason is passed on even when there is none.
    Duzuraz::sharedInstance()->mediaEndReason(seconds, reason);
}
void KRXCarrowFacadeCalls::mediaBuffering(double seconds) { Duzuraz::sharedInstance()->mediaBuffering(seconds); }
void KRXCarrowFacadeCalls::mediaBufferingComplete(double seconds) {
    Duzuraz::sharedInstance()->mediaBufferingComplete(seconds);
}
void KRXCarrowFacadeCalls::mediaUpdatePts(double seconds) { Duzuraz::sharedInstance()->mediaUpdatePts(seconds); }
void KRXCarrowFacadeCalls::mediaUpdatePtsAccessLogEvents(double seconds,
                                                         const std::vector<DuzurazMovieAccessLogEvent>& events) {
    Duzuraz::sharedInstance()->mediaUpdatePtsAccessLogEvents(seconds, events);
}
pf::Value KRXCarrowFacadeCalls::mediaHlsFlags() { return Duzuraz::sharedInstance()->mediaHlsFlags(); }
