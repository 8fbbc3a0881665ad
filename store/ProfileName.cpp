#include "store/ProfileName.h"

#include "platform/FileSystem.h"
#include "store/ProfileFormat.h"
#include "store/UCommonFunctions.h"

#include <stdexcept>

namespace {

// The longest file name, in bytes, that the file systems of Linux take (NAME_MAX).
constexpr std::size_t kMaxFileName = 255;

} // namespace

void CheckConnectionName(const std::string &name)
{
    if (name.empty())
        throw std::invalid_argument("Название соединения не задано.");
    if (name == "." || name == "..")
        throw std::invalid_argument("Название соединения «" + name + "» не может быть именем файла.");
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\')
            throw std::invalid_argument("Название соединения не может содержать символы «/» и «\\».");
        // C0 controls, DEL, and the C1 controls U+0080..U+009F (0xC2 0x80..0x9F).
        const bool c1 = c == 0xC2 && i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xE0) == 0x80;
        if (c < 0x20 || c == 0x7F || c1)
            throw std::invalid_argument("Название соединения не может содержать управляющие символы.");
    }
    // A longer name than a file system takes would only fail at the disk,
    // after the folder lock.
    if (name.size() + ProfileFormat::kExtension.size() > kMaxFileName)
        throw std::invalid_argument("Название соединения слишком длинное: имя файла профиля не может быть длиннее "
                                    + std::to_string(kMaxFileName) + " байт.");
}

std::string ProfileFileName(const std::string &connectionName)
{
    return connectionName + std::string(ProfileFormat::kExtension);
}

std::string ConnectionNameOf(const std::string &path)
{
    return TrimFileExtension(FileSystem::ExtractFileName(path));
}
