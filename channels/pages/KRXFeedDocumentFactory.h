#pragma once

#include "channels/pages/KRXBaseFeedDocumentFactory.h"

#include <string>
#include <string_view>
#include <vector>

class GXMerchant;
class KRXJSContext;
class KRXURLDocument;

// Builds channel pages from responses, bytes or parsed documents, with their head scripts run
// in the page's script context. Building with head scripts waits for each script, so it belongs
// on a background thread.
class KRXFeedDocumentFactory : public KRXBaseFeedDocumentFactory {
public:
    // Null without an error for a property-list response: that is not a channel page.
    [[nodiscard]] static pf::Ref<KRXFeedDocument> feedDocumentFromURLDocumentError(
        const KRXURLDocument& document, pf::Ref<pf::Error>* error);
    static pf::Ref<KRXFeedDocument> _feedDocumentWithPlistError(const KRXURLDocument& document,
                                                                pf::Ref<pf::Error>* error);
    static pf::Ref<KRXFeedDocument> _feedDocumentWithXMLError(const KRXURLDocument& document,
                                                              pf::Ref<pf::Error>* error);

    // The forms below answer null without an error when the merchant is not a channel runtime.
    [[nodiscard]] static pf::Ref<KRXFeedDocument> feedDocumentWithXMLDataMerchantSourceURLError(
        std::string_view data, const pf::Ref<GXMerchant>& merchant,
        const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error);
    [[nodiscard]] static pf::Ref<KRXFeedDocument> feedDocumentWithXMLDocumentMerchantSourceURLError(
        const pf::Ref<KRXXMLDocument>& document, const pf::Ref<GXMerchant>& merchant,
        const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error);
    // With `jsContext`, the page joins that context (which already shows `jsXMLDocument`) and
    // does not own it; without, a page context is made for it.
    [[nodiscard]] static pf::Ref<KRXFeedDocument>
    feedDocumentWithXMLDocumentMerchantSourceURLJsContextJsXMLDocumentError(
        const pf::Ref<KRXXMLDocument>& document, const pf::Ref<GXMerchant>& merchant,
        const std::optional<pf::URL>& sourceURL, const pf::Ref<KRXJSContext>& jsContext,
        const pf::Ref<KRXXMLDocument>& jsXMLDocument, pf::Ref<pf::Error>* error);

    // Replaces the page's root with the one built from `document`; on failure the page keeps its
    // root. Head scripts do not run again.
    [[nodiscard]] static bool updateFeedDocumentWithXMLDocumentError(
        KRXFeedDocument& feedDocument, const pf::Ref<KRXXMLDocument>& document,
        pf::Ref<pf::Error>* error);

    // Runs the scripts one after another, each after the previous one's completion.
    static void _evaluateScriptsInContext(const std::vector<std::string>& scripts,
                                          KRXJSContext& context);
};
