// The browser's canvas and its WebGL2 context: made at creation, released at
// close. The page shows each frame when the frame's callback returns, so the
// swap does nothing.
#include "platform/message.h"
#include "shell/page.h"
#include "shell/window.h"
#include <emscripten/html5.h>

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;

// The desktop's visual: 8-bit colour without alpha, a depth buffer, no
// stencil and no multisampling (which would blend the terrain's edges). The
// picture stays readable between frames, as a window's does.
int set_pixel_format()
{
    EmscriptenWebGLContextAttributes wanted;
    emscripten_webgl_init_context_attributes(&wanted);
    wanted.alpha = EM_FALSE;
    wanted.depth = EM_TRUE;
    wanted.stencil = EM_FALSE;
    wanted.antialias = EM_FALSE;
    wanted.premultipliedAlpha = EM_FALSE;
    wanted.preserveDrawingBuffer = EM_TRUE;
    wanted.majorVersion = 2;
    wanted.minorVersion = 0;
    context = emscripten_webgl_create_context(CANVAS, &wanted);
    if (context <= 0) {
        context = 0;
        show_message("ChoosePixelFormat falhou", "Erro");
        return 0;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        emscripten_webgl_destroy_context(context);
        context = 0;
        show_message("SetPixelFormat falhou", "Erro");
        return 0;
    }
    return 1;
}

void make_context_current()
{
    if (context)
        emscripten_webgl_make_context_current(context);
}

void release_context()
{
    if (!context)
        return;
    emscripten_webgl_make_context_current(0);
    emscripten_webgl_destroy_context(context);
    context = 0;
}

void swap_buffers() {}

// The canvas belongs to the page, which says that the program ended.
void destroy_window() {}
