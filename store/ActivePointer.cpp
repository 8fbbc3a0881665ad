#include "store/ActivePointer.h"

#include "platform/ErrorText.h"
#include "platform/Registry.h"

#include <utility>

namespace {

const char *const kPointerValue = "Tolmar7ActiveConfiguration";
// Beside the pointer: "1" once this user's old profiles were copied in, so
// that deleting every connection never brings them back.
const char *const kMigratedValue = "Tolmar7ConnectionsMigrated";

// Closes the registry's open key however a step ends.
class KeyScope {
public:
    explicit KeyScope(Registry &reg) : reg_(reg) {}
    ~KeyScope() { reg_.CloseKey(); }
    KeyScope(const KeyScope &) = delete;
    KeyScope &operator=(const KeyScope &) = delete;

private:
    Registry &reg_;
};

std::string WriteFailure(int error)
{
    std::string message = "Не удалось сохранить активное соединение в файле «" + Registry::FilePath() + "»";
    if (error != 0)
        message += ": " + ErrorText(error);
    return message + ".";
}

} // namespace

ActivePointer::ActivePointer(Registry &reg, std::string keyPath) : reg_(reg), keyPath_(std::move(keyPath)) {}

std::string ActivePointer::Read()
{
    return ReadText(kPointerValue);
}

PointerWrite ActivePointer::Write(const std::string &path)
{
    return WriteText(kPointerValue, path);
}

bool ActivePointer::MigrationRecorded()
{
    return !ReadText(kMigratedValue).empty();
}

bool ActivePointer::RecordMigration()
{
    return WriteText(kMigratedValue, "1").Written();
}

std::string ActivePointer::ReadText(const char *name)
{
    if (!reg_.OpenKey(keyPath_, false))
        return {};
    const KeyScope close(reg_);
    if (!reg_.ValueExists(name))
        return {};
    try {
        return reg_.ReadString(name);
    } catch (const ERegistryException &) {
        return {};
    }
}

PointerWrite ActivePointer::WriteText(const char *name, const std::string &text)
{
    if (!reg_.OpenKey(keyPath_, true))
        return {-2, WriteFailure(reg_.LastError())};
    const KeyScope close(reg_);
    try {
        reg_.WriteString(name, text);
        return {};
    } catch (const ERegistryException &e) {
        return {-2, WriteFailure(e.Error())};
    }
}
