// Program entry and the main loop in the browser: one frame per animation
// frame of the page (the browser gives no idle time between its events), and
// the page told when frames come and when the program ends.
#include "platform/message.h"
#include "shell/page.h"
#include "shell/shell.h"
#include "shell/window.h"
#include <emscripten.h>

// The page counts the frames (its tests wait on them) and says so when the
// program has ended.
EM_JS(void, page_frame_shown, (), { Module.frames_shown = (Module.frames_shown | 0) + 1; });
EM_JS(void, page_program_ended, (), {
    if (typeof Module.program_ended == "function")
        Module.program_ended();
});

static bool ended = false;

static void end_program()
{
    if (ended)
        return;
    ended = true;
    emscripten_cancel_main_loop();
    page_program_ended();
}

static void loop_iteration()
{
    if (close_pending) {
        close_pending = false;
        on_close();
    }
    if (quit_pending) {
        end_program();
        return;
    }
    if (view_drawable()) {
        frame_step();
        page_frame_shown();
    }
}

// What a lower layer that cannot go on reports: its message in the page,
// then the program ends where it stands (the exit unwinds the call).
[[noreturn]] static void end_with_message(const char *text)
{
    show_message(text, "Erro");
    end_program();
    emscripten_force_exit(0);
    __builtin_unreachable();
}

int run_viewer()
{
    set_fatal_hook(end_with_message);
    on_create();
    follow_page_size(true);
    listen_to_page();
    // Returns only by unwinding: main's stack goes, the program stays.
    emscripten_set_main_loop(loop_iteration, 0, 1);
    return 0;
}
