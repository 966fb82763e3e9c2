#include "tests/ui/textentry/TextEntryFixture.h"

// The text entry screens type into the shared history: it opens under the program's root.
#include "tests/ui/textentry/SharedTypingHistory.h"
