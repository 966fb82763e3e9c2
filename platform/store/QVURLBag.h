#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>

class QVURLBagVerifier;

// Posted (object: the bag) on the main queue whenever a bag was loaded and verified.
inline constexpr const char* QVURLBagDidLoadNotification = "QVURLBagDidLoadNotification";

// The store URL bag of one bag context: the verified dictionary of the store's URLs and settings.
// Only a bag the installed verifier accepted is ever held; after invalidate() the next use loads
// it again.
class QVURLBag final : public pf::Object {
public:
    // Contexts are names; the shell's requests use the default one.
    static constexpr const char* kDefaultContext = "default";
    static pf::Ref<QVURLBag> URLBagForContext(const std::string& context = kDefaultContext);

    // Not owned; null removes it (and no bag is accepted any more).
    static void setVerifier(QVURLBagVerifier* verifier);
    static QVURLBagVerifier* verifier();

    // The value for `key`, loading the bag first (synchronously) when none is held. Null with
    // an error when there is no valid bag or it has no such key. Never call it on the main thread
    // before the bag has loaded when blocking matters: loadWithCompletion() does not block.
    pf::Value valueForKeyError(const std::string& key, pf::Ref<pf::Error>* error = nullptr);
    // The URL under `key` (a string value), null when there is none.
    pf::URL urlForKey(const std::string& key, pf::Ref<pf::Error>* error = nullptr);

    // Loads the bag when none is held; `completion` runs once on the main queue.
    void loadWithCompletion(std::function<void(bool loaded, pf::Ref<pf::Error> error)> completion);
    // Blocks the calling thread (never the network thread) until the bag is loaded or failed.
    bool loadSynchronously(pf::Ref<pf::Error>* error = nullptr);

    void invalidate();
    bool isValid() const;
    // The held bag, null when none.
    pf::Value dictionary() const;

    // Whether store identity may be sent to `url`: https to a host the bag names (whole names).
    bool isTrustedStoreURL(const pf::URL& url) const;

    // For tests: forget every context's bag.
    static void resetAllForTesting();

    // Use URLBagForContext(); one bag per context.
    explicit QVURLBag(std::string context);

private:
    ~QVURLBag() override = default;
    bool fetch(pf::Ref<pf::Error>* error);

    const std::string _context;
    mutable std::mutex _mutex;
    std::mutex _loadMutex;  // one load at a time per context
    pf::Value _bag;
    std::set<std::string> _trustedHosts;
};
