#include "cli/InputOutput.h"

#include "cli/CliError.h"
#include "platform/ErrorText.h"
#include "platform/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <system_error>

namespace {

// A bundle of ten thousand connections is a few megabytes.
constexpr std::size_t kInputLimit = std::size_t(64) << 20;

struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

std::string InputName(const std::string &file)
{
    return file == "-" ? "стандартный ввод" : file;
}

std::string ReadInput(const std::string &file)
{
    const bool standardInput = file == "-";
    const std::string shown = InputName(file);
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE *in = stdin;
    if (!standardInput) {
        opened.reset(std::fopen(file.c_str(), "rb"));
        if (!opened)
            throw CliError("Не удалось открыть «" + shown + "»: " + ErrorText(errno) + ".");
        in = opened.get();
    }
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
        text.append(buffer, got);
        if (text.size() > kInputLimit)
            throw CliError("«" + shown + "» больше 64 МиБ: это не набор соединений.");
    }
    if (std::ferror(in))
        throw CliError("Не удалось прочитать «" + shown + "»: " + ErrorText(errno) + ".");
    return text;
}

void WriteOutput(const std::string &file, const std::string &text)
{
    if (file.empty() || file == "-") {
        std::cout << text;
        return;
    }
    const FileSystem::PathInfo target = FileSystem::GetPathInfo(file);
    if (target.Exists() && !target.IsFile()) {
        // A device or a pipe (/dev/stdout, a FIFO) is written through.
        std::ofstream out(file, std::ios::binary);
        if (!(out << text) || !out.flush())
            throw CliError("Не удалось записать «" + file + "».");
        return;
    }
    try {
        FileSystem::ReplaceFileAtomically(file, text);
    } catch (const std::system_error &e) {
        throw CliError("Не удалось записать «" + file + "»: " + ErrorText(e.code().value()) + ".");
    }
}
