#pragma once

class KRXRCPatternMatcher;

// Told by a pattern matcher when its button is pressed and when it is released.
class KRXRCPatternMatcherDelegate {
public:
    virtual ~KRXRCPatternMatcherDelegate() = default;
    virtual void matcherButtonDown(KRXRCPatternMatcher& matcher) = 0;
    virtual void matcherButtonRelease(KRXRCPatternMatcher& matcher) = 0;
};
