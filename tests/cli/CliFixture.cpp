#include "CliFixture.h"

#include "faults/ChildProcess.h"

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

CliTest::CliTest() : folder(root / "profiles"), home(root / "home")
{
    // Other users must reach the folders (tests as nobody), as in the
    // shared folder as installed.
    ::chmod(root.path().c_str(), 0755);
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 01777);
    std::filesystem::create_directory(home);
    // The home of whoever runs the program: nobody, for the cases that run as nobody.
    GiveToUnprivileged(home);
}

CliResult CliTest::Run(std::vector<std::string> args, const std::string &input, bool unprivileged)
{
    args.insert(args.begin(), {"--folder", folder});
    return RunRaw(std::move(args), input, unprivileged);
}

CliResult CliTest::RunRaw(std::vector<std::string> args, const std::string &input, bool unprivileged)
{
    return RunCli({std::move(args), input, home, unprivileged, {}});
}

std::string CliTest::Profile(const std::string &name, const std::string &bytes) const
{
    WriteFileBytes(PathOf(name), bytes);
    return PathOf(name);
}

std::string CliTest::Profile(const std::string &name, const std::string &scheme, const std::string &server,
                             const std::string &port) const
{
    return Profile(name, StoredText(scheme, server, port));
}

void CliTest::SetPointer(const std::string &path) const
{
    std::filesystem::create_directories(home + "/.config/Tolmar7");
    WriteFileBytes(PointerFile(), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\TOLMAR\\TOLMAR7]\n"
                                  "\"Tolmar7ActiveConfiguration\"=\"" + path + "\"\n");
}

std::string CliTest::Pointer() const
{
    const std::string text = ReadFileBytes(PointerFile());
    const std::string key = "\"Tolmar7ActiveConfiguration\"=\"";
    const auto at = text.find(key);
    if (at == std::string::npos)
        return {};
    const auto begin = at + key.size();
    return text.substr(begin, text.find('"', begin) - begin);
}

std::string StoredText(const std::string &scheme, const std::string &server, const std::string &port,
                       const std::string &eventAddress)
{
    return "[Tolmar]\r\nRegNode=Tolmar7\r\nServAddr=" + server + "\r\nEventEvAddr=" + eventAddress
        + "\r\nEventPort=" + port + "\r\nSchemeName=" + scheme + "\r\n";
}

::testing::AssertionResult Exited(const CliResult &result, int status)
{
    if (result.status == status)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "exit status " << result.status << ", expected " << status
                                         << "\nstdout:\n" << result.out << "stderr:\n" << result.err;
}
