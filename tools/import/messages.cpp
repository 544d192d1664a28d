// The C library describes errno values in English (the programs run in the
// C locale): the ones a file tool meets are given here.
#include "import/messages.h"
#include <cerrno>

const char *import_errno_text(int e)
{
    switch (e) {
    case ENOENT: return "arquivo ou pasta inexistente";
    case EACCES: return "permissão negada";
    case EPERM: return "operação não permitida";
    case ENOTDIR: return "não é uma pasta";
    case EISDIR: return "é uma pasta";
    case ENOSPC: return "não há espaço no dispositivo";
    case EDQUOT: return "cota de disco excedida";
    case EROFS: return "sistema de arquivos somente para leitura";
    case EEXIST: return "já existe";
    case ENAMETOOLONG: return "nome longo demais";
    case ELOOP: return "ligações simbólicas demais";
    case EIO: return "erro de entrada e saída";
    case ENOMEM: return "memória insuficiente";
    case EBUSY: return "dispositivo ou recurso ocupado";
    case EXDEV: return "ligação entre dispositivos diferentes";
    case ENOTEMPTY: return "pasta não vazia";
    case EMFILE:
    case ENFILE: return "arquivos abertos demais";
    case EFBIG: return "arquivo grande demais";
    case EINVAL: return "argumento inválido";
    default: return "erro do sistema";
    }
}
