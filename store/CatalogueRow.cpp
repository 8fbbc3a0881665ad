#include "store/CatalogueRow.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/MemTable.h"
#include "store/ProfileFormat.h"
#include "store/UCommonFunctions.h"

namespace PF = ProfileFormat;

std::optional<std::vector<std::string>> ReadCatalogueRow(const IniFile &reader, const std::string &folder,
                                                         const std::string &name)
{
    const std::size_t n = reader.ReadSection(PF::kSection).size();
    if (n == 0)
        return std::nullopt;
    auto read = [&reader](const char *key) { return reader.ReadString(PF::kSection, key, ""); };
    std::vector<std::string> row(7);
    row[0] = folder + "/" + name;
    // A profile of ours has all five keys; a column whose key count is not
    // reached stays empty even when its key is there.
    if (n >= 1)
        row[1] = read(PF::kRegNode);
    if (n >= 2)
        row[2] = read(PF::kServAddr);
    if (n >= 3)
        row[3] = read(PF::kEventEvAddr);
    if (n >= 4)
        row[4] = read(PF::kEventPort);
    if (n >= 5) {
        row[5] = read(PF::kSchemeName);
        row[6] = row[5] + " - " + TrimFileExtension(name);
    }
    return row;
}

int CataloguePlace(MemTable &table, const std::string &name, bool &listed)
{
    const int fileName = table.FieldByName(PF::kFileName).Index();
    auto nameAt = [&](int row) { return FileSystem::ExtractFileName(table.Value(row, fileName)); };
    int low = 0;
    int high = table.RecordCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (FileSystem::CompareFileNames(nameAt(middle), name) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    listed = low < table.RecordCount() && nameAt(low) == name;
    return low;
}
