#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKViewElement.h"

#include <cstdint>
#include <string>
#include <string_view>

class KRXXMLDocument;
class LKAppDocument;

inline constexpr const char* LKAppDocumentErrorDomain = "LKAppDocumentErrorDomain";
// The script marked the document as failed (setError).
inline constexpr int64_t kLKAppDocumentErrorScript = 1;
// Well-formed XML that is not a markup document: no "document" root, or not one template in it.
inline constexpr int64_t kLKAppDocumentErrorNotADocument = 2;

// The shell's side of a document: told when the document changed.
class LKAppDocumentDelegate {
public:
    virtual ~LKAppDocumentDelegate() = default;
    virtual void documentDidUpdate(LKAppDocument* document) = 0;
};

// One markup document: "document", an optional "head", then one template element, read under the
// XML layer's rules (no DTD, size and depth bounded).
class LKAppDocument : public pf::Object {
public:
    // Null with an error of the XML layer or of LKAppDocumentErrorDomain. URL properties of the
    // elements resolve against `url`.
    [[nodiscard]] static pf::Ref<LKAppDocument> documentWithDataURLError(std::string_view data, const pf::URL& url,
                                                                         pf::Ref<pf::Error>* error);

    void setDelegate(const pf::IWeak<LKAppDocumentDelegate>& delegate) { _delegate = delegate; }
    pf::IRef<LKAppDocumentDelegate> delegate() const { return _delegate.strongRef(); }

    pf::Ref<LKViewElement> templateElement() const { return _templateElement; }
    pf::Ref<LKViewElement> headElement() const { return _headElement; }
    // The template's "id", else "".
    std::string identifier() const;
    // YES when the template element itself was replaced by the last update.
    bool isUpdated() const { return _isUpdated; }
    pf::Ref<pf::Error> error() const { return _error; }
    void setError(pf::Ref<pf::Error> error) { _error = std::move(error); }
    const pf::URL& url() const { return _url; }

    const pf::Ref<KRXXMLDocument>& xmlDocument() const { return _xmlDocument; }

    LKAppDocument(pf::Ref<KRXXMLDocument> document, pf::URL url);

private:
    ~LKAppDocument() override;

    pf::Ref<KRXXMLDocument> _xmlDocument;
    pf::URL _url;
    pf::IWeak<LKAppDocumentDelegate> _delegate;
    pf::Ref<LKViewElement> _templateElement;
    pf::Ref<LKViewElement> _headElement;
    bool _isUpdated = false;
    pf::Ref<pf::Error> _error;
};
