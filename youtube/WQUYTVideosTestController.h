#pragma once

#include "platform/base/Value.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXApplicationTestingDelegate.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTVideoPlaybackAspect.h"

#include <string>

class WQUYTVideosDocumentSpec;

// The screen of the scripted play test: it shows nothing of its own, plays the first video of a
// feed and tells whoever started it that the test started, finished or failed, then takes itself
// off its stack. Main thread.
class WQUYTVideosTestController final : public GXViewController,
                                        public WQUYTDocumentLoaderDelegate,
                                        public WQUYTVideoPlaybackAspectDelegate {
public:
    static constexpr const char* kTestName = "YouTubePlayTest";
    static constexpr const char* kErrorDomain = "com.zelto.vimmera.testing";
    static constexpr int64_t kNoVideoErrorCode = 404;

    static pf::Ref<WQUYTVideosTestController> controllerWithSpecTestOptions(pf::Ref<WQUYTVideosDocumentSpec> spec,
                                                                            std::string test, pf::Value options);
    WQUYTVideosTestController(pf::Ref<WQUYTVideosDocumentSpec> spec, std::string test, pf::Value options);

    // The screen the application pushes for the play test: the featured feed's, reporting to the
    // delegate (which must be a counted object; it is held weakly).
    static pf::Ref<GXController> playTestController(const std::string& test, const pf::Value& options,
                                                    GXApplicationTestingDelegate& delegate);

    const std::string& test() const { return _test; }
    const pf::Value& testOptions() const { return _testOptions; }
    void setDelegate(pf::IWeak<GXApplicationTestingDelegate> delegate) { _delegate = std::move(delegate); }
    const pf::Ref<WQUYTVideoPlaybackAspect>& videoPlaybackAspect() const { return _videoPlaybackAspect; }

    void wasPushed() override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;
    void playbackWillEndForVideoPlaybackAspectError(WQUYTVideoPlaybackAspect& aspect, const pf::Error* error) override;

private:
    ~WQUYTVideosTestController() override;
    void _loadItem();
    void failWithError(const pf::Error* error);
    void removeFromStack();

    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<WQUYTVideosDocumentSpec> _spec;
    pf::Ref<WQUYTVideoPlaybackAspect> _videoPlaybackAspect;
    pf::IWeak<GXApplicationTestingDelegate> _delegate;
    std::string _test;
    pf::Value _testOptions;
};
