// The browser's side of the shell: the page's events and what the program
// tells the page. Only the browser's build has it.
#pragma once

// The canvas the viewer draws into, by CSS selector.
constexpr const char *CANVAS = "#canvas";

// Keys and size changes of the page from here on.
void listen_to_page();
// The canvas's drawing buffer made the size the page gives it, and the size
// event run when that differs from the view's (or first is set).
void follow_page_size(bool first);
