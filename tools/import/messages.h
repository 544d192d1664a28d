// The system's reasons for a failed call, in the language of the program's
// other messages.
#pragma once

// A short Portuguese text for errno value e.
const char *import_errno_text(int e);
