#include "cli/PlainOutput.h"

#include "cli/Owners.h"

#include <algorithm>

namespace {

// Characters of a UTF-8 text: the bytes that do not continue a sequence.
std::size_t Width(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::string AlignedColumns(const std::vector<std::vector<std::string>> &rows)
{
    std::vector<std::size_t> widths;
    for (const auto &row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], Width(row[i]));
    }
    std::string text;
    for (const auto &row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            if (i + 1 < row.size())
                line.append(widths[i] - Width(row[i]) + 2, ' ');
        }
        // A last cell may be empty; no blanks are left at the end of a line.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

std::string ConnectionText(const StoredProfile &stored, bool active)
{
    const ConnectionProfile &profile = stored.profile;
    return AlignedColumns({
        {"Название соединения:", profile.name},
        {"Файл:", stored.path},
        {"Название схемы:", profile.schemeName},
        {"Адрес сервера приложений:", profile.serverAddress},
        {"Адрес сервера событий:", profile.eventAddress},
        {"Порт сервера событий:", profile.eventPort},
        {"RegNode:", stored.regNode},
        {"Активное:", active ? "да" : "нет"},
        {"Владелец:", OwnerName(stored.owner)},
    });
}
