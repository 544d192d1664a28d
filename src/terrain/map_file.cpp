// The map files' names and message, shared by both programs: a name is used
// whole or refused, and the message shows it whole.
#include "terrain/map_file.h"
#include "platform/message.h"

void map_read_failed(const std::string &file)
{
    // Built as a string: the message carries the whole name, however long,
    // with a NUL byte in it written as the script wrote it, "\0".
    std::string text = "Erro na leitura do arquivo ";
    for (char c : file)
        text += c ? std::string(1, c) : std::string("\\0");
    fatal_message(text.c_str());
}

// The file system would take a name with a NUL byte in it as the name cut
// short at the NUL, and so open another file than the script named.
const char *map_file_path(const std::string &file)
{
    if (file.find('\0') != std::string::npos)
        map_read_failed(file);
    return file.c_str();
}
