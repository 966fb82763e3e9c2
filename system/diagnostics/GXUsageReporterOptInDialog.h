#pragma once

// The question at the end of first-run set-up whether diagnostics and usage data may be sent to
// the maker. Menu does not close it: the box goes on only with an answer.
class GXUsageReporterOptInDialog {
public:
    // Shows the dialog, waits in a modal loop on the main thread and stores the answer in the
    // diagnostics-submission setting. A dialog ended without a choice changes nothing.
    static void showAndSetPreference();
};
