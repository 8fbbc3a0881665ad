// A program of the product that uses the store through its public header
// only, as other tools link it.

#include "store/sysSchemeListManager.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tolmar7-link-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return 1;
    const std::string folder = pattern;
    int status = 1;
    {
        TSysSchemeListManager store("/opt/tool/bin/tool", folder);
        store.AddScheme("Office", "MAIN", "A", "", "P", "");
        store.GetDirectoryConfigurationListExt("");
        MemTable *list = store.ConfigurationList();
        list->First();
        if (list->RecordCount() == 1 && !list->Eof()
            && list->FieldByName("SchemeNameDisplay").AsString() == "MAIN - Office") {
            list->Next();
            status = list->Eof() ? 0 : 1;
        }
    }
    std::filesystem::remove_all(folder);
    std::puts(status == 0 ? "store linked and used" : "store gave a wrong answer");
    return status;
}
