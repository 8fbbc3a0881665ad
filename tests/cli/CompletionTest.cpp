// The bash completion as bash runs it: commands, options of the command
// typed, and the names of the connections of the folder on the line.

#include "CliFixture.h"

#include <cstdio>
#include <memory>

namespace {

class CompletionTest : public CliTest {
protected:
    // The words bash offers, one a line, with `words` typed after the
    // program's name (the last one being completed).
    std::string Complete(const std::vector<std::string> &words) const
    {
        std::string script = std::string("source '") + TOLMAR_CLI_COMPLETION + "'\nCOMP_WORDS=('" + CliProgram() + "'";
        for (const std::string &word : words)
            script += " '" + word + "'";
        script += ")\nCOMP_CWORD=" + std::to_string(words.size())
            + "\n_tolmar7_connections\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
        WriteFileBytes(root / "complete.sh", script);
        const std::string command = "env -i PATH=/usr/bin:/bin HOME='" + home + "' bash '" + (root / "complete.sh") + "' 2>&1";
        std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen(command.c_str(), "r"), ::pclose);
        std::string out;
        char buffer[4096];
        std::size_t got = 0;
        while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            out.append(buffer, got);
        return out;
    }
};

} // namespace

TEST_F(CompletionTest, OffersCommandsOptionsAndTheFoldersConnectionNames)
{
    Profile("Office", "MAIN", "s");
    Profile("Old office", "OLD", "s");
    Profile("Branch", "BR", "s");
    const struct {
        std::vector<std::string> words;
        const char *offered;
    } cases[] = {
        {{"a"}, "active\nadd\nactivate\napply\n"},
        {{"--folder", folder, "sh"}, "show\n"},
        {{"apply", "--p"}, "--prune\n"},
        {{"list", "--"}, "--json\n--names\n--folder\n--help\n"},
        {{"--folder", folder, "show", ""}, "Branch\nOffice\nOld\\ office\n"},
        {{"--folder", folder, "delete", "Branch", "O"}, "Office\nOld\\ office\n"},
        {{"--folder", folder, "edit", "Office", "--scheme", ""}, "\n"},
        {{"add", ""}, "\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        EXPECT_EQ(Complete(c.words), c.offered);
    }
}
