#include "platform/ErrorText.h"

#include <cerrno>
#include <system_error>

std::string ErrorText(int error)
{
    switch (error) {
    case EACCES:
        return "нет доступа";
    case EPERM:
        return "операция не разрешена";
    case ENOSPC:
        return "нет места на диске";
    case EROFS:
        return "файловая система доступна только для чтения";
    case EFBIG:
        return "файл слишком велик";
    case EDQUOT:
        return "превышена дисковая квота";
    case ENOENT:
        return "файл или папка не найдены";
    case EISDIR:
        return "на этом месте находится папка";
    default:
        return std::generic_category().message(error);
    }
}
