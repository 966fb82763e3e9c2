#pragma once

// The switch for closed captions and subtitles for the deaf and hard of hearing (SDH), over the
// subtitle settings of the settings facade. Main thread.
class KRXMediaUtilities {
public:
    // Subtitles always on, with SDH preferred.
    static bool closedCaptionsAndSDHEnabled();
    // Turning it on also turns subtitles on in the system's language; turning it off brings the
    // automatic mode back and forgets the language. The playing item then picks its subtitles
    // again by the new settings.
    static void setClosedCaptionsAndSDHEnabled(bool enabled);
    // Installs these two as the accessibility menu's captions switch.
    static void installClosedCaptionsService();
};
