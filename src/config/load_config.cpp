// The one configuration step of start-up: "voxel.dat" from the working folder,
// or a message and the end of the process.
#include "config/config.h"
#include "config/config_script.h"
#include "platform/message.h"

void load_config()
{
    int result = read_config("voxel.dat");
    if (result != CONFIG_OK)
        fatal_message(config_message(result));
}
