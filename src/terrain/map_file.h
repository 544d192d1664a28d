// The map files as both programs name and refuse them: the path handed to the
// image library, and the message that ends the process.
#pragma once
#include <string>

// Shows "Erro na leitura do arquivo <file>" and ends the process.
[[noreturn]] void map_read_failed(const std::string &file);

// The path of a map name for the image library; a name the file system
// would read as another (one with a NUL byte in it) is refused by its
// message here.
const char *map_file_path(const std::string &file);
