#include <gtest/gtest.h>

#include "platform/IniFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kDefault = "<default>";

// The text of the UTF-16 fixtures.
const std::u16string kWideFixture = u"; Профиль соединения\r\n"
                                    u"[Tolmar]\r\n"
                                    u"RegNode=Толмар 7\r\n"
                                    u"Title=\u010A\u0D0A\U0001F600\r\n"
                                    u"Server=db1\r\n"
                                    u"\r\n"
                                    u"[Прочее]\r\n"
                                    u"Ключ=значение\r\n";

std::string CopyFixture(const TempDir &dir, const std::string &fixture, const std::string &name = "x.ini")
{
    const std::string path = dir / name;
    WriteFileBytes(path, ReadFileBytes(FixturePath("ini/" + fixture)));
    return path;
}

// Runs `write`, which must fail with the message the profile screens show.
void ExpectUnableToWrite(const std::function<void()> &write, const std::string &path)
{
    try {
        write();
        ADD_FAILURE() << "the write to " << path << " did not fail";
    } catch (const EIniFileException &e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
}

struct FixtureRead {
    const char *fixture;
    const char *section;
    const char *key;
    std::string expected;
};

TEST(IniFileRead, Fixtures)
{
    const FixtureRead cases[] = {
        {"utf16le-bom.ini", "Tolmar", "RegNode", "Толмар 7"},
        {"utf16le-bom.ini", "tolmar", "TITLE", "\u010A\u0D0A\U0001F600"},
        {"utf16le-bom.ini", "Tolmar", "Server", "db1"},
        {"utf16le-bom.ini", "ПРОЧЕЕ", "ключ", "значение"},
        {"utf16be-bom.ini", "Tolmar", "Title", "\u010A\u0D0A\U0001F600"},
        {"utf16be-bom.ini", "прочее", "КЛЮЧ", "значение"},
        {"cp1251.ini", "Tolmar", "RegNode", "Толмар 7"},
        {"cp1251.ini", "Tolmar", "Description", "Бухгалтерия \"Север\""},
        {"cp1251.ini", "прочее", "КЛЮЧ", "значение"},
        {"utf8-bom.ini", "Tolmar", "RegNode", "Толмар 7"},
        {"quoted.ini", "Quotes", "Double", "  padded  "},
        {"quoted.ini", "Quotes", "Single", "text"},
        {"quoted.ini", "Quotes", "Mixed", "\"text'"},
        {"quoted.ini", "Quotes", "Lone", "\""},
        {"quoted.ini", "Quotes", "Pair", ""},
        {"quoted.ini", "Quotes", "Inner", "a \"b\" c"},
        {"quoted.ini", "Quotes", "Outer", "x"},
        {"quoted.ini", "Quotes", "Nested", "'y'"},
        {"duplicates.ini", "Tolmar", "RegNode", "first"},
        {"duplicates.ini", "TOLMAR", "Extra", kDefault},
        {"duplicates.ini", "Other", "regnode", "other"},
        {"duplicates.ini", "spaced section", "SPACED KEY", "spaced value"},
        {"duplicates.ini", "", "Orphan", kDefault},
        {"duplicates.ini", "Tolmar", "Orphan", kDefault},
        {"duplicates.ini", "Spaced Section", "Commented", kDefault},
        {"duplicates.ini", "Spaced Section", "NoEquals", kDefault},
        {"mixed-line-ends.ini", "A", "One", "1"},
        {"mixed-line-ends.ini", "A", "Two", "2"},
        {"mixed-line-ends.ini", "B", "Three", "3"},
    };
    for (const FixtureRead &c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " [" + c.section + "] " + c.key);
        const IniFile file(FixturePath(std::string("ini/") + c.fixture));
        EXPECT_EQ(file.ReadString(c.section, c.key, kDefault), c.expected);
    }
}

TEST(IniFileRead, SectionsOfFixtures)
{
    using Names = std::vector<std::string>;
    const IniFile duplicates(FixturePath("ini/duplicates.ini"));
    EXPECT_EQ(duplicates.ReadSection("tolmar"), (Names{"RegNode", "regnode"}));
    EXPECT_EQ(duplicates.ReadSection("Spaced Section"), Names{"Spaced Key"});
    EXPECT_TRUE(duplicates.ReadSection("Missing").empty());
    const IniFile wide(FixturePath("ini/utf16be-bom.ini"));
    EXPECT_EQ(wide.ReadSection("Tolmar"), (Names{"RegNode", "Title", "Server"}));
    EXPECT_EQ(IniFile(FixturePath("ini/cp1251.ini")).ReadSection("ПРОЧЕЕ"), Names{"Ключ"});
}

TEST(IniFileRead, WhatIsNoRegularFileReadsAsEmptyAtOnce)
{
    struct Entry {
        const char *name;
        std::function<void(const std::string &path)> make;
    };
    const Entry entries[] = {
        {"missing file", [](const std::string &) {}},
        {"folder", [](const std::string &path) { ASSERT_EQ(::mkdir(path.c_str(), 0777), 0); }},
        // Opening a FIFO for reading would wait for a writer that never comes.
        {"FIFO", [](const std::string &path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
        {"socket", [](const std::string &path) { MakeSocket(path); }},
        {"empty file", [](const std::string &path) { WriteFileBytes(path, ""); }},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        const TempDir dir;
        const std::string path = dir / "x.ini";
        e.make(path);
        const std::vector<std::string> before = FolderEntries(dir.path());
        const IniFile file(path);
        EXPECT_EQ(file.ReadString("Tolmar", "RegNode", kDefault), kDefault);
        EXPECT_TRUE(file.ReadSection("Tolmar").empty());
        EXPECT_EQ(FolderEntries(dir.path()), before);
    }
}

TEST(IniFileRead, OpeningAndReadingTouchNothing)
{
    const TempDir dir;
    const IniFile file(dir / "missing/x.ini");
    EXPECT_EQ(file.FileName(), dir / "missing/x.ini");
    EXPECT_EQ(file.ReadString("Tolmar", "RegNode", kDefault), kDefault);
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

TEST(IniFileRead, FileIsReadOnceForTheObjectsLife)
{
    const TempDir dir;
    const std::string path = dir / "x.ini";
    WriteFileBytes(path, "[Tolmar]\r\nRegNode=old\r\n");
    const IniFile file(path);
    EXPECT_EQ(file.ReadString("Tolmar", "RegNode", ""), "old");
    WriteFileBytes(path, "[Tolmar]\r\nRegNode=new\r\nServer=db1\r\n");
    EXPECT_EQ(file.ReadString("Tolmar", "RegNode", ""), "old");
    EXPECT_EQ(file.ReadSection("Tolmar"), std::vector<std::string>{"RegNode"});
    EXPECT_EQ(IniFile(path).ReadString("Tolmar", "RegNode", ""), "new");
}

TEST(IniFileWrite, NewFileIsUtf8WithCrLf)
{
    const TempDir dir;
    const std::string path = dir / "x.ini";
    IniFile file(path);
    file.WriteStrings("Tolmar", {{"RegNode", "Tolmar7"}, {"Описание", "Бухгалтерия"}, {"Empty", ""}});
    EXPECT_EQ(ReadFileBytes(path), "[Tolmar]\r\nRegNode=Tolmar7\r\nОписание=Бухгалтерия\r\nEmpty=\r\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"x.ini"});
    EXPECT_EQ(file.ReadString("Tolmar", "Описание", ""), "Бухгалтерия");
}

struct FixtureWrite {
    const char *name;
    const char *fixture;
    IniFile::KeyValues values;
    const char *section;
    std::string after;
};

TEST(IniFileWrite, ExistingFilesKeepTheirBytesAndEncoding)
{
    const FixtureWrite cases[] = {
        {"replace in place", "duplicates.ini", {{"REGNODE", "changed"}}, "tolmar",
         "; keys before the first section belong to none\r\n"
         "Orphan=1\r\n"
         "[Tolmar]\r\n"
         "RegNode=changed\r\n"
         "regnode=second\r\n"
         "[Other]\r\n"
         "RegNode=other\r\n"
         "[TOLMAR]\r\n"
         "RegNode=third\r\n"
         "Extra=only in the second copy\r\n"
         "[ Spaced Section ]\r\n"
         "  Spaced Key  =  spaced value  \r\n"
         ";Commented=1\r\n"
         "NoEquals\r\n"},
        {"new key before the next section", "duplicates.ini", {{"Server", "db1"}}, "Other",
         "; keys before the first section belong to none\r\n"
         "Orphan=1\r\n"
         "[Tolmar]\r\n"
         "RegNode=first\r\n"
         "regnode=second\r\n"
         "[Other]\r\n"
         "RegNode=other\r\n"
         "Server=db1\r\n"
         "[TOLMAR]\r\n"
         "RegNode=third\r\n"
         "Extra=only in the second copy\r\n"
         "[ Spaced Section ]\r\n"
         "  Spaced Key  =  spaced value  \r\n"
         ";Commented=1\r\n"
         "NoEquals\r\n"},
        {"last line without a line end", "mixed-line-ends.ini", {{"Four", "4"}, {"Three", "three"}}, "B",
         "[A]\r\nOne=1\nTwo=2\r\n[B]\nThree=three\r\nFour=4\r\n"},
        {"new section at the end", "mixed-line-ends.ini", {{"Five", "5"}}, "C",
         "[A]\r\nOne=1\nTwo=2\r\n[B]\nThree=3\r\n[C]\r\nFive=5\r\n"},
        {"Windows-1251", "cp1251.ini", {{"RegNode", "Север 2"}, {"Новый", "ё№漢"}}, "Tolmar",
         "; \xCF\xF0\xEE\xF4\xE8\xEB\xFC \xF1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xFF\r\n"
         "[Tolmar]\r\n"
         "RegNode=\xD1\xE5\xE2\xE5\xF0 2\r\n"
         "Description=\xC1\xF3\xF5\xE3\xE0\xEB\xF2\xE5\xF0\xE8\xFF \"\xD1\xE5\xE2\xE5\xF0\"\r\n"
         "\xCD\xEE\xE2\xFB\xE9=\xB8\xB9?\r\n"
         "[\xCF\xF0\xEE\xF7\xE5\xE5]\r\n"
         "\xCA\xEB\xFE\xF7=\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5\r\n"},
        {"UTF-16 LE", "utf16le-bom.ini", {{"Server", "сервер"}, {"Port", "\U0001F600"}}, "Tolmar",
         Utf16File(u"; Профиль соединения\r\n"
                   u"[Tolmar]\r\n"
                   u"RegNode=Толмар 7\r\n"
                   u"Title=\u010A\u0D0A\U0001F600\r\n"
                   u"Server=сервер\r\n"
                   u"Port=\U0001F600\r\n"
                   u"\r\n"
                   u"[Прочее]\r\n"
                   u"Ключ=значение\r\n",
                   false)},
        {"UTF-16 BE", "utf16be-bom.ini", {{"Ключ", "другое"}, {"Ещё", "1"}}, "прочее",
         Utf16File(u"; Профиль соединения\r\n"
                   u"[Tolmar]\r\n"
                   u"RegNode=Толмар 7\r\n"
                   u"Title=\u010A\u0D0A\U0001F600\r\n"
                   u"Server=db1\r\n"
                   u"\r\n"
                   u"[Прочее]\r\n"
                   u"Ключ=другое\r\n"
                   u"Ещё=1\r\n",
                   true)},
        {"UTF-8 mark", "utf8-bom.ini", {{"Server", "сервер"}}, "Tolmar",
         "\xEF\xBB\xBF[Tolmar]\r\nRegNode=Толмар 7\r\nServer=сервер\r\n"},
    };
    for (const FixtureWrite &c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        const std::string path = CopyFixture(dir, c.fixture);
        IniFile file(path);
        file.WriteStrings(c.section, c.values);
        EXPECT_EQ(ReadFileBytes(path), c.after);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"x.ini"});
    }
}

TEST(IniFileWrite, Utf16FixturesHoldTheTextTheCasesStartFrom)
{
    // The UTF-16 cases above spell out the whole file after the write; this
    // pins down what it was before.
    EXPECT_EQ(ReadFileBytes(FixturePath("ini/utf16le-bom.ini")), Utf16File(kWideFixture, false));
    EXPECT_EQ(ReadFileBytes(FixturePath("ini/utf16be-bom.ini")), Utf16File(kWideFixture, true));
}

TEST(IniFileWrite, ReReadsTheFileSoThatAnotherWritersChangeIsKept)
{
    const TempDir dir;
    const std::string path = dir / "x.ini";
    IniFile mine(path);
    EXPECT_EQ(mine.ReadString("Tolmar", "Server", kDefault), kDefault);   // caches the missing file
    IniFile(path).WriteString("Tolmar", "Server", "db1");
    mine.WriteString("Tolmar", "RegNode", "Tolmar7");
    EXPECT_EQ(ReadFileBytes(path), "[Tolmar]\r\nServer=db1\r\nRegNode=Tolmar7\r\n");
    // After the write the object reads what it wrote, the other writer's key included.
    EXPECT_EQ(mine.ReadString("Tolmar", "Server", kDefault), "db1");
    EXPECT_EQ(mine.ReadSection("Tolmar"), (std::vector<std::string>{"Server", "RegNode"}));
}

TEST(IniFileWrite, KeepsTheFilesMode)
{
    const TempDir dir;
    const std::string path = dir / "x.ini";
    WriteFileBytes(path, "[Tolmar]\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    IniFile(path).WriteString("Tolmar", "RegNode", "x");
    EXPECT_EQ(ModeOf(path), 0604);
}

TEST(IniFileWrite, RefusesLineBreaksBeforeTouchingTheDisk)
{
    const TempDir dir;
    const std::string path = CopyFixture(dir, "mixed-line-ends.ini");
    const std::string before = ReadFileBytes(path);
    IniFile file(path);
    EXPECT_THROW(file.WriteString("A", "One", "x\r\n[Evil]\r\nk=1"), std::invalid_argument);
    // A bad pair later in the batch stops the good ones before it too.
    EXPECT_THROW(file.WriteStrings("A", {{"One", "ok"}, {"Two", "x\ny=1"}}), std::invalid_argument);
    EXPECT_THROW(file.WriteStrings("A\nB", {{"One", "ok"}}), std::invalid_argument);
    EXPECT_THROW(file.WriteStrings("A", {{"k=j", "ok"}}), std::invalid_argument);
    EXPECT_EQ(ReadFileBytes(path), before);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"x.ini"});
    EXPECT_EQ(file.ReadString("A", "One", ""), "1");

    // Bad input is reported as such even where the write would fail anyway.
    IniFile nowhere(dir / "missing/x.ini");
    EXPECT_THROW(nowhere.WriteString("A", "k", "x\r"), std::invalid_argument);
}

TEST(IniFileWrite, FailuresLeaveTheFolderAsItWas)
{
    struct Failure {
        const char *name;
        std::function<std::string(const TempDir &dir)> make;   // gives the path to write
    };
    const Failure failures[] = {
        {"missing folder", [](const TempDir &dir) { return dir / "missing/x.ini"; }},
        {"folder in place of the file",
         [](const TempDir &dir) {
             std::filesystem::create_directory(dir / "x.ini");
             WriteFileBytes(dir / "x.ini/inside", "keep");
             return dir / "x.ini";
         }},
        {"FIFO in place of the file",
         [](const TempDir &dir) {
             ::mkfifo((dir / "x.ini").c_str(), 0666);
             return dir / "x.ini";
         }},
        {"file below a file",
         [](const TempDir &dir) {
             WriteFileBytes(dir / "plain", "keep");
             return dir / "plain/x.ini";
         }},
    };
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        const TempDir dir;
        WriteFileBytes(dir / "other.ini", "[A]\r\n");
        const std::string path = f.make(dir);
        const std::vector<std::string> before = FolderEntries(dir.path());
        IniFile file(path);
        ExpectUnableToWrite([&] { file.WriteString("Tolmar", "RegNode", "x"); }, path);
        EXPECT_EQ(FolderEntries(dir.path()), before);
        EXPECT_EQ(ReadFileBytes(dir / "other.ini"), "[A]\r\n");
    }
}

TEST(IniFileWrite, PermissionBitsAreHonoured)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write whatever the permission bits say";
    const TempDir dir;
    const std::string readOnly = dir / "read-only.ini";
    WriteFileBytes(readOnly, "[Tolmar]\r\nRegNode=old\r\n");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    // The folder would let us rename over it; the file's own bits still count.
    ExpectUnableToWrite([&] { IniFile(readOnly).WriteString("Tolmar", "RegNode", "x"); }, readOnly);
    EXPECT_EQ(ReadFileBytes(readOnly), "[Tolmar]\r\nRegNode=old\r\n");
    EXPECT_EQ(ModeOf(readOnly), 0444);

    // A file we may write but not read is not replaced by one without its keys.
    const std::string writeOnly = dir / "write-only.ini";
    WriteFileBytes(writeOnly, "[Tolmar]\r\nRegNode=old\r\n");
    ASSERT_EQ(::chmod(writeOnly.c_str(), 0200), 0);
    ExpectUnableToWrite([&] { IniFile(writeOnly).WriteString("Tolmar", "Server", "x"); }, writeOnly);
    ASSERT_EQ(::chmod(writeOnly.c_str(), 0600), 0);
    EXPECT_EQ(ReadFileBytes(writeOnly), "[Tolmar]\r\nRegNode=old\r\n");

    const std::string lockedFolder = dir / "locked";
    WriteFileBytes(lockedFolder + "/x.ini", "[Tolmar]\r\n");
    ASSERT_EQ(::chmod(lockedFolder.c_str(), 0555), 0);
    ExpectUnableToWrite([&] { IniFile(lockedFolder + "/x.ini").WriteString("Tolmar", "RegNode", "x"); },
                        lockedFolder + "/x.ini");
    EXPECT_EQ(FolderEntries(lockedFolder), std::vector<std::string>{"x.ini"});
    EXPECT_EQ(ReadFileBytes(lockedFolder + "/x.ini"), "[Tolmar]\r\n");
}

} // namespace
