#pragma once

#include "media/player/HNSubtitleStylesLoader.h"

// The system player's subtitle styles fetched as URL documents of no merchant, so that they
// load as the shell's other documents do (the operation queue, a merchant with affinity to the
// URL decorating the request). Main thread.
class KRXSubtitleStylesDocumentLoader final : public HNSubtitleStylesLoader {
public:
    void loadStylesAtURLCompletion(const pf::URL& url, Completion completion) override;

    // Installs a process-wide instance for the system player.
    static void install();
};
