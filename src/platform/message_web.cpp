// Messages in the browser: the page draws them in a box of its own over the
// view (never the browser's alert, which would stop the page). The program
// cannot wait for the box to be dismissed, so it goes on at once; a fatal
// message's end is the caller's.
#include "platform/message.h"
#include <emscripten.h>

// The page's Module.show_message(text, title) draws the box; a page without
// one (a test page) gets the text on its console.
EM_JS(void, page_show_message, (const char *text, const char *title), {
    const t = UTF8ToString(text), heading = UTF8ToString(title);
    if (typeof Module.show_message == "function")
        Module.show_message(t, heading);
    else
        console.error(heading + ": " + t);
});

void show_message(const char *text, const char *title) { page_show_message(text, title); }
