// The one configuration step of start-up: "voxel.dat" from the working folder,
// or a message and the end of the process.
#include "config/config.h"
#include "config/config_script.h"
#include "platform/message.h"
#include "platform/message_signals.h"

void load_config()
{
    // No event is taken while the script runs (up to its 5 s budget): a
    // signal ends the viewer here as it ends the running one.
    quit_signals_begin();
    int result = read_config("voxel.dat");
    quit_signals_end();
    if (result != CONFIG_OK)
        fatal_message(config_message(result));
}
