/*
 * Checks the private profile functions against real files in a folder the fixture gives each test.
 * It covers reads that tolerate any text, writes that touch only the lines of the keys they
 * change, the two-nul name and section lists, checksummed structs, and writes that are refused or
 * fail and leave the file and folder as they were. Further cases cover how the file on disk is
 * replaced: links and modes are kept, another process never sees a partial file, files that are no
 * ini files are never written over, and a cache of read files must notice outside changes. Every
 * expectation is checked against the bytes on disk or what the API answers.
 */
#include "winlayer/PrivateProfile.h"

#include "tests/support/ForeignSettingsFiles.h"
#include "tests/winlayer/IniTestSupport.h"
#include "winlayer/Runtime.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads a value through a 256-byte buffer; the default "(default)" lets a test tell a missing key
// from an empty value, which answers "".
std::string Value(const char* section, const char* key, const std::string& file,
                  const char* defaultValue = "(default)") {
    char buffer[256];
    GetPrivateProfileString(section, key, defaultValue, buffer, sizeof buffer, file.c_str());
    return buffer;
}

class IniTest : public IniFolderTest {};

TEST_F(IniTest, GoldenSettingsReadAndRewriteInPlace) {
    const std::string file = PathOf("settings.ini");
    // The golden file is copied, so the rewrite below lands on the copy and the expected text can
    // be built from the untouched golden bytes.
    WriteFile(file, ReadFile(GOLDEN_SETTINGS_PATH));
    EXPECT_EQ(Value("audio", "driver", file), "2");
    EXPECT_EQ(GetPrivateProfileInt("audio", "driver", -1, file.c_str()), 2);
    // Section and key match without regard to case: "AUDIO" and "Sample Rate" find what the file
    // holds.
    EXPECT_EQ(GetPrivateProfileInt("AUDIO", "Sample Rate", -1, file.c_str()), 48000);
    EXPECT_EQ(Value("midi", "input port", file), "Omnar MIDI 1");
    EXPECT_EQ(Value("gui", "scale", file), "1.25");

    // Written under "GUI", but the expected text shows the existing section changed in place with
    // its own spelling kept.
    EXPECT_TRUE(WritePrivateProfileString("GUI", "scale", "1.5", file.c_str()));
    // Only the changed line differs; order, spacing and quotes stay.
    std::string expected = ReadFile(GOLDEN_SETTINGS_PATH);
    // "scale=1.25" is 10 characters, so exactly that entry is swapped for "scale=1.5"; any other
    // difference anywhere in the file fails the comparison.
    expected.replace(expected.find("scale=1.25"), 10, "scale=1.5");
    EXPECT_EQ(ReadFile(file), expected);
}

// A hand-kept file: notes, blank lines, keys and sections in the user's order.
constexpr const char* kHandKeptFile = "; my note: pedal on USB hub port 2\n"
                                      "[midi]\n"
                                      "# ports\n"
                                      "output port=Omnar MIDI 1\n"
                                      "input port = Omnar MIDI 2\n"
                                      "\n"
                                      "[audio]\n"
                                      "rate=48000\n"
                                      "; set by hand\n"
                                      "driver=2\n";

TEST_F(IniTest, WritesChangeOnlyTheLinesOfTheKeysTheyChange) {
    struct Case {
        const char* what;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    };
    // On a changed line the blanks round the equals sign are dropped. A new key follows the
    // section's last key, ahead of its blank line, and a new section goes at the end behind a
    // blank line. In a repeated section the last one is changed, and for a repeated key the first
    // line is kept and the others dropped.
    const Case cases[] = {
        {"changed key", kHandKeptFile, "AUDIO", "Rate", "44100",
         "; my note: pedal on USB hub port 2\n[midi]\n# ports\noutput port=Omnar MIDI 1\n"
         "input port = Omnar MIDI 2\n\n[audio]\nrate=44100\n; set by hand\ndriver=2\n"},
        {"changed key written with blanks", kHandKeptFile, "midi", "input port", "X",
         "; my note: pedal on USB hub port 2\n[midi]\n# ports\noutput port=Omnar MIDI 1\n"
         "input port=X\n\n[audio]\nrate=48000\n; set by hand\ndriver=2\n"},
        {"new key", kHandKeptFile, "midi", "channel", "3",
         "; my note: pedal on USB hub port 2\n[midi]\n# ports\noutput port=Omnar MIDI 1\n"
         "input port = Omnar MIDI 2\nchannel=3\n\n[audio]\nrate=48000\n; set by hand\n"
         "driver=2\n"},
        {"new section", kHandKeptFile, "gui", "scale", "2",
         "; my note: pedal on USB hub port 2\n[midi]\n# ports\noutput port=Omnar MIDI 1\n"
         "input port = Omnar MIDI 2\n\n[audio]\nrate=48000\n; set by hand\ndriver=2\n"
         "\n[gui]\nscale=2\n\n"},
        {"deleted key", kHandKeptFile, "audio", "rate", nullptr,
         "; my note: pedal on USB hub port 2\n[midi]\n# ports\noutput port=Omnar MIDI 1\n"
         "input port = Omnar MIDI 2\n\n[audio]\n; set by hand\ndriver=2\n"},
        {"deleted section", kHandKeptFile, "midi", nullptr, nullptr,
         "; my note: pedal on USB hub port 2\n[audio]\nrate=48000\n; set by hand\ndriver=2\n"},
        {"line breaks of the file kept", "[s]\r\n; n\r\nk=1\r\nj=2\r\n", "s", "k", "5",
         "[s]\r\n; n\r\nk=5\r\nj=2\r\n"},
        {"last line without a break", "[s]\nk=1", "s", "j", "2", "[s]\nk=1\nj=2\n"},
        {"key of a repeated section", "[s]\nk=1\n[t]\nx=0\n[S]\nk=2\n", "s", "k", "3",
         "[s]\nk=1\n[t]\nx=0\n[S]\nk=3\n"},
        {"repeated key", "[s]\nk=1\n; n\nK=2\n", "s", "k", "3", "[s]\nk=3\n; n\n"},
    };
    for (const Case& c : cases) {
        // The same path is used for each case, so WriteFile replaces the previous case's result
        // before the next write.
        const std::string file = PathOf("hand.ini");
        WriteFile(file, c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str())) << c.what;
        EXPECT_EQ(ReadFile(file), c.after) << c.what;
    }
}

TEST_F(IniTest, ReadingEdgeCases) {
    const std::string file = PathOf("edge.ini");
    // The file mixes lines the reader must skip or settle: a key before any header, a header
    // without its closing bracket, an empty header, a header with text after it, and sections and
    // keys repeated in other cases.
    WriteFile(file, "orphan=before any header\n"
                    "[values]\n"
                    "  zero=0\n"
                    "abc=abc\n"
                    "negzero=-0\n"
                    "empty=\n"
                    "quoted=\"a b\"\n"
                    "single='unterminated\n"
                    "twice=\"\"x\"\"\n"
                    "padded=\t 'p' \t\n"
                    "equation=a=b\n"
                    "; note=semicolon\n"
                    "dup=first\n"
                    "DUP=last\n"
                    "big=99999999999\n"
                    "[broken\n"
                    "still=values\n"
                    "[]\n"
                    "ignored=yes\n"
                    "[Case] trailing text\n"
                    "Key=1\n"
                    "[case]\n"
                    "KEY=2\n");
    struct Case {
        const char* section;
        const char* key;
        const char* text;
        int number;
    };
    // Keys are trimmed and quotes round a value are dropped. "[broken" is skipped, so "still"
    // stays in values, while "[]" ends values, so "ignored" is not found. Of repeated keys and
    // sections the last wins. Only plain digits count as a number, so "-0" gives the default -1,
    // and "big" is clamped to 2147483647.
    const Case cases[] = {
        {"values", "zero", "0", 0},
        {"values", "abc", "abc", -1},
        {"values", "negzero", "-0", -1},
        {"values", "empty", "", -1},
        {"values", "quoted", "a b", -1},
        {"values", "single", "'unterminated", -1},
        {"values", "twice", "\"x\"", -1},
        {"values", "padded", "p", -1},
        {"values", "equation", "a=b", -1},
        {"values", "; note", "semicolon", -1},
        {"values", "dup", "last", -1},
        {"values", "big", "99999999999", 2147483647},
        {"values", "still", "values", -1},
        {"values", "orphan", "(default)", -1},
        {"values", "ignored", "(default)", -1},
        {"CASE", "key", "2", 2},
        {"case", "Key", "2", 2},
        {"missing", "key", "(default)", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Value(c.section, c.key, file), c.text) << c.section << "/" << c.key;
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, -1, file.c_str()), c.number)
            << c.section << "/" << c.key;
    }
    char small[4];
    // A one-byte buffer holds only the terminating nul, so the answer is 0.
    EXPECT_EQ(GetPrivateProfileString("values", "abc", "", small, 1, file.c_str()), 0u);
    EXPECT_STREQ(small, "");
    // With 3 bytes, "a=b" is cut to its first 2 characters plus a nul, and the answer counts those
    // 2.
    EXPECT_EQ(GetPrivateProfileString("values", "equation", "", small, 3, file.c_str()), 2u);
    EXPECT_STREQ(small, "a=");
    // With a null default and a missing key, the answer is 0.
    EXPECT_EQ(GetPrivateProfileString("values", "nothing", nullptr, small, 4, file.c_str()), 0u);
}

TEST_F(IniTest, NameListsAreSortedAndCutWithTwoNuls) {
    const std::string file = PathOf("lists.ini");
    // The empty header "[]" is left out of the section list, so only A and b are named, sorted
    // with A first.
    WriteFile(file, "[b]\nx=1\n[A]\n[]\nz=2\n");
    struct Case {
        DWORD size;
        std::string_view expected;
        DWORD result;
    };
    using namespace std::string_view_literals;
    // Names that do not fit whole are dropped; the buffer ends in two nuls and the answer is size
    // minus 2. With 4 bytes only "A" fits, giving "A\0\0\0" and 2. With 5 bytes the whole list
    // fits and the answer is 3, since the two closing nuls are not counted.
    const Case cases[] = {
        {16, "A\0b\0\0"sv, 3}, {5, "A\0b\0\0"sv, 3}, {4, "A\0\0\0"sv, 2},
        {3, "A\0\0"sv, 1},     {2, "\0\0"sv, 0},     {1, "\0"sv, 0},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, 'x');
        EXPECT_EQ(
            GetPrivateProfileString(nullptr, "ignored", "", buffer.data(), c.size, file.c_str()),
            c.result)
            << c.size;
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << c.size;
    }
    char keys[16];
    // A null key lists the keys of a section, found here without regard to case.
    EXPECT_EQ(GetPrivateProfileString("B", nullptr, "", keys, sizeof keys, file.c_str()), 1u);
    EXPECT_EQ(std::string_view(keys, 3), "x\0\0"sv);
    // A missing section gives an empty list: two nuls and an answer of 0.
    EXPECT_EQ(GetPrivateProfileString("none", nullptr, "", keys, sizeof keys, file.c_str()), 0u);
    EXPECT_EQ(std::string_view(keys, 2), "\0\0"sv);
}

TEST_F(IniTest, SectionListingTrimsValuesAndCutsAtTheEnd) {
    using namespace std::string_view_literals;
    const std::string file = PathOf("section.ini");
    // The value of b has blanks and quotes round it, and the keys are out of order, so both
    // trimming and sorting show.
    WriteFile(file, "[s]\nb= \"two\" \na=1\n[empty]\n");
    struct Case {
        const char* section;
        DWORD size;
        std::string_view expected;
        DWORD result;
    };
    // Unlike the name list, a section listing is cut inside an entry. With 8 bytes "b=two" is cut
    // to "b=" and the answer is 6, size minus 2; with 5 bytes only "a=1" stays and the answer is
    // 3.
    const Case cases[] = {
        {"s", 32, "a=1\0b=two\0\0"sv, 10}, {"s", 8, "a=1\0b=\0\0"sv, 6}, {"s", 5, "a=1\0\0"sv, 3},
        {"empty", 8, "\0\0"sv, 0},         {"missing", 8, "\0\0"sv, 0},  {"s", 1, "\0"sv, 0},
    };
    for (const auto& c : cases) {
        std::string buffer(c.size, 'x');
        EXPECT_EQ(GetPrivateProfileSection(c.section, buffer.data(), c.size, file.c_str()),
                  c.result)
            << c.section << " " << c.size;
        EXPECT_EQ(buffer.substr(0, c.expected.size()), c.expected) << c.section << " " << c.size;
    }
}

TEST_F(IniTest, StructsCarryAChecksum) {
    const std::string file = PathOf("struct.ini");
    const unsigned char bytes[] = {0x0A, 0x0B};
    EXPECT_TRUE(WritePrivateProfileStruct("s", "k", bytes, 2, file.c_str()));
    // The stored text is the bytes in hex followed by a one-byte checksum, here 0x0A + 0x0B =
    // 0x15.
    EXPECT_EQ(Value("s", "k", file), "0A0B15");
    struct Case {
        const char* stored;
        int size;
        BOOL accepted;
    };
    // Refused are a wrong checksum, a short string, a non-hex digit, and a size that is negative
    // or differs from the stored byte count in either direction. Lower-case hex is accepted, and
    // "00" is the empty struct, whose checksum is 0.
    const Case cases[] = {
        {"0A0B15", 2, TRUE},   {"0a0b15", 2, TRUE},  {"0A0B16", 2, FALSE},
        {"0A0B1", 2, FALSE},   {"0A0G15", 2, FALSE}, {"0A0B15", 1, FALSE},
        {"0A0B15", -1, FALSE}, {"00", 0, TRUE},      {"0A0B15", 0x7FFFFFF8, FALSE},
    };
    for (const auto& c : cases) {
        // Each case stores its text under v with the string call, so the struct reader sees
        // exactly that text.
        WritePrivateProfileString("s", "v", c.stored, file.c_str());
        unsigned char out[2] = {};
        EXPECT_EQ(GetPrivateProfileStruct("s", "v", out, c.size, file.c_str()), c.accepted)
            << c.stored << " " << c.size;
        // out holds two bytes, so only the size-2 case is checked for content.
        if (c.accepted && c.size == 2) {
            EXPECT_EQ(out[0], 0x0A);
            EXPECT_EQ(out[1], 0x0B);
        }
    }
    EXPECT_FALSE(GetPrivateProfileStruct(nullptr, "v", nullptr, 0, file.c_str()));
    // Writing a struct with null data answers TRUE and removes the key.
    EXPECT_TRUE(WritePrivateProfileStruct("s", "k", nullptr, 2, file.c_str()));
    EXPECT_EQ(Value("s", "k", file), "(default)") << "null data deletes";
}

TEST_F(IniTest, WritesDeleteAndSkipUnchangedValues) {
    const std::string file = PathOf("writes.ini");
    EXPECT_TRUE(WritePrivateProfileString("midi", "in", "1", file.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("audio", "rate", "48000", file.c_str()));
    // The inode is kept so the next check can tell whether the rewrite replaced the file.
    const ino_t inode = StatOf(file).st_ino;
    // The same value under another case of section and key counts as no change, so nothing is
    // rewritten.
    EXPECT_TRUE(WritePrivateProfileString("MIDI", "IN", "1", file.c_str()));
    EXPECT_EQ(StatOf(file).st_ino, inode) << "an unchanged value does not rewrite the file";

    EXPECT_TRUE(WritePrivateProfileString("midi", "in", nullptr, file.c_str()));
    // Deleting the last key keeps its section header, followed by the blank line that ends each
    // written section.
    EXPECT_EQ(ReadFile(file), "[midi]\n\n[audio]\nrate=48000\n\n");
    // A null key deletes the whole section.
    EXPECT_TRUE(WritePrivateProfileString("midi", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadFile(file), "[audio]\nrate=48000\n\n");
    // Deleting from a section that does not exist still answers TRUE.
    EXPECT_TRUE(WritePrivateProfileString("gone", "k", nullptr, file.c_str()));

    // Entries are separated by nuls. The entry with no equals sign is dropped, and of the two a
    // entries only a=3 stays.
    const char list[] = "b=2\0a=1\0no equals\0a=3\0";
    EXPECT_TRUE(WritePrivateProfileSection("audio", list, file.c_str()));
    // The whole section is replaced, so rate is gone.
    EXPECT_EQ(ReadFile(file), "[audio]\na=3\nb=2\n\n");
    // An empty list leaves the section in place with no keys.
    EXPECT_TRUE(WritePrivateProfileSection("audio", "", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[audio]\n\n");
    // A null section, an empty key and a null section for a whole list are all refused.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("s", "", "v", file.c_str()));
    EXPECT_FALSE(WritePrivateProfileSection(nullptr, list, file.c_str()));
}

TEST_F(IniTest, TextThatCannotBeReadBackIsRefused) {
    const std::string file = PathOf("refuse.ini");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", file.c_str()));
    const std::string before = ReadFile(file);
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // The last three would read back as JSON or binary bytes: the whole file lost.
    const Case cases[] = {
        {"s\n", "k", "v"},     {"s", "k\r", "v"},    {"s", "k", "v\nw"},  {"s", "a=b", "v"},
        {"s]", "k", "v"},      {"", "k", "v"},       {"s", "[x]", "v"},   {"s", "  ", "v"},
        {"{\"s\"}", "k", "v"}, {"s", "k", "bell\a"}, {"s", "k\x7f", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, file.c_str()))
            << c.section << "/" << c.key << "/" << c.value;
    }
    // A section list with a line break in one key is refused whole, so a=1 does not land either.
    EXPECT_FALSE(WritePrivateProfileSection("s", "a=1\0b\n=2\0", file.c_str()));
    // After all the refusals, the file is byte for byte the one written first.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(Value("s", "k", file), "v");
}

TEST_F(IniTest, WritesThatFailAnswerZeroAndLeaveNothingBehind) {
    // The folder "missing" does not exist, so the write cannot be made.
    const std::string file = PathOf("missing/settings.ini");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", file.c_str()));
    // A read after the failed write answers the default, so no changed value is held where the
    // reader could see it.
    EXPECT_EQ(Value("s", "k", file), "(default)") << "nothing changed, not even in memory";
    EXPECT_FALSE(std::filesystem::exists(PathOf("missing")));
    // The empty folder shows the failed write left no temporary file behind and made no folder.
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

TEST_F(IniTest, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
    const std::string file = PathOf("settings.ini");
    const std::string victim = PathOf("victim");
    WriteFile(victim, "precious");
    // A symbolic link pointing at another file sits at a name shaped like the writer's temporary
    // file.
    const std::string planted = PathOf(".settings.ini.omnar-tmp-AAAAAA");
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "v", file.c_str()));
    // The file behind the link keeps its content, so the writer did not write through the link.
    EXPECT_EQ(ReadFile(victim), "precious");
    // The writer makes no links: this one is the user's and stays.
    EXPECT_TRUE(std::filesystem::is_symlink(planted)) << "taken for a stale temporary";
    // The settings file is still written, so the link at that name did not stop the write.
    EXPECT_EQ(ReadFile(file), "[s]\nk=v\n\n");
}

TEST_F(IniTest, ALinkedSettingsFileKeepsItsLinkAndMode) {
    const std::string target = PathOf("real.ini");
    const std::string link = PathOf("settings.ini");
    WriteFile(target, "[s]\nk=1\n");
    // The target gets mode 0640 so the check below can tell a kept mode from a fresh one.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "2", link.c_str()));
    struct stat status {};
    ASSERT_EQ(lstat(link.c_str(), &status), 0);
    // The settings name is still a link after the write, and the change went to its target.
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(ReadFile(target), "[s]\nk=2\n");
    EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);

    // Under umask 027 a new file is expected as 0640, what a 0666 request gives with 027 cleared;
    // the umask is put back at once because it belongs to the whole process.
    const mode_t previous = umask(027);
    const std::string fresh = PathOf("fresh.ini");
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "1", fresh.c_str()));
    umask(previous);
    EXPECT_EQ(StatOf(fresh).st_mode & 07777, 0640u);
}

TEST_F(IniTest, AFileThatIsNotAnIniFileIsNeverOverwritten) {
    const std::string file = PathOf("big.txt");
    std::string text;
    // More than 0x40000 bytes of lines with no header come before [s]. The file is taken as no ini
    // file, so k is not found and the write is refused.
    while (text.size() <= 0x40000)
        text += "just some text, no header here\n";
    text += "[s]\nk=v\n";
    WriteFile(file, text);
    EXPECT_EQ(Value("s", "k", file), "(default)");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "w", file.c_str()));
    EXPECT_EQ(ReadFile(file), text);
    // Its readers can tell it from a missing file and from an ini file.
    EXPECT_FALSE(IsPrivateProfileFileUsable(file.c_str()));
    // A missing file counts as usable, because a write would create it.
    EXPECT_TRUE(IsPrivateProfileFileUsable(PathOf("missing.ini").c_str()));
    WriteFile(file, "[s]\nk=v\n");
    EXPECT_TRUE(IsPrivateProfileFileUsable(file.c_str()));
}

// What is no ini file, however small, and a file past the size any ini file
// of this program reaches, are left byte for byte; an empty file, one with
// notes or keys before its first section and one this layer wrote are
// written as ever.
TEST_F(IniTest, OnlyIniFilesOfAnIniFilesSizeAreWrittenOver) {
    struct Case {
        const char* what;
        std::string text;
        bool written;
    };
    std::vector<Case> cases = {
        {"empty", "", true},
        {"written here", "[s]\nk=v\n\n", true},
        {"notes and keys before a section", "; mine\n# also mine\norphan=1\n\n[s]\nk=v\n", true},
        {"marked as UTF-8", "\xEF\xBB\xBF[s]\nk=v\n", true},
    };
    // Every file of the shared foreign set is expected to be refused and left as it is.
    for (const auto& foreign : omnar::test::ForeignSettingsFiles())
        cases.push_back({foreign.what, foreign.bytes, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = PathOf("settings.ini");
        WriteFile(file, c.text);
        EXPECT_EQ(bool(IsPrivateProfileFileUsable(file.c_str())), c.written);
        // errno is cleared so a refusal can be shown to set it.
        errno = 0;
        EXPECT_EQ(bool(WritePrivateProfileString("s", "k", "w", file.c_str())), c.written);
        if (c.written) {
            EXPECT_EQ(Value("s", "k", file), "w");
        } else {
            EXPECT_NE(errno, 0);
            EXPECT_TRUE(ReadFile(file) == c.text) << "written over";
        }
    }
}

// A write never makes a file larger than the layer would write over.
TEST_F(IniTest, AWriteThatWouldPassOneMegabyteIsRefused) {
    const std::string file = PathOf("settings.ini");
    WriteFile(file, "[s]\nk=v\n");
    errno = 0;
    // The value alone is 1 << 20 = 1048576 bytes, so with the file's other text the result would
    // pass one megabyte. The write is refused with EFBIG and the file stays.
    EXPECT_FALSE(
        WritePrivateProfileString("s", "big", std::string(1u << 20, 'x').c_str(), file.c_str()));
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(ReadFile(file), "[s]\nk=v\n");
    EXPECT_EQ(Value("s", "big", file), "(default)");
}

TEST_F(IniTest, ArbitraryBytesReadWithoutHarm) {
    const std::string binary = PathOf("binary.ini");
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) % 256));
    // Binary bytes behind a header make no ini file: nothing of it is read.
    WriteFile(binary, std::string("[s]\n") + bytes + "\n[s2]\nk=\0v\n" + bytes);
    // Even the [s2] header after the binary run gives no key.
    EXPECT_EQ(Value("s2", "k", binary), "(default)");
    EXPECT_FALSE(IsPrivateProfileFileUsable(binary.c_str()));

    const std::string longLine = PathOf("long.ini");
    // A line of 0x2000000 + 10 characters, with no equals sign until its end, must not stop the
    // key after it from being read.
    WriteFile(longLine, "[s]\n" + std::string(0x2000000 + 10, 'a') + "=x\nk=v\n");
    EXPECT_EQ(Value("s", "k", longLine), "v");
}

TEST_F(IniTest, LongPathsAreNeverCut) {
    std::string folder = Folder().string();
    for (int i = 0; i < 8; ++i) {
        // Eight nested folders of 200 characters each take the path past 1600 characters.
        folder += "/" + std::string(200, static_cast<char>('a' + i));
        ASSERT_TRUE(std::filesystem::create_directory(folder));
    }
    const std::string file = folder + "/settings.ini";
    ASSERT_GT(file.size(), 1600u);
    // The write must use the whole path, because a cut path would name another or a missing
    // folder.
    EXPECT_TRUE(WritePrivateProfileString("GUI", "scale", "2", file.c_str()));
    EXPECT_EQ(ReadFile(file), "[GUI]\nscale=2\n\n");
}

TEST_F(IniTest, ChangesByOthersAreSeenWithinTheSameSecond) {
    const std::string file = PathOf("external.ini");
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "1", file.c_str()));
    // The first write leaves the file in the cache with this status.
    const struct stat before = StatOf(file);
    WriteFile(file, "[s]\nk=2\n\n");
    // Same second, same size: only the nanoseconds tell the files apart.
    timespec times[2] = {before.st_atim, before.st_mtim};
    // Adding one modulo 1'000'000'000 keeps the seconds field as it was.
    times[1].tv_nsec = (before.st_mtim.tv_nsec + 1) % 1'000'000'000;
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    EXPECT_EQ(Value("s", "k", file), "2");
}

TEST_F(IniTest, The33rdFileEvictsTheLeastRecentlyUsed) {
    std::vector<std::string> files;
    for (int i = 0; i < 33; ++i) {
        files.push_back(PathOf("f" + std::to_string(i) + ".ini"));
        // Each write leaves its file in the cache, so files[0] ends as the least recently used of
        // the 33.
        ASSERT_TRUE(WritePrivateProfileString("s", "k", "1", files.back().c_str()));
    }
    // Rewrites that keep time and size: only a file read again from disk shows them.
    for (const auto& file : {files[0], files[32]}) {
        const struct stat before = StatOf(file);
        WriteFile(file, "[s]\nk=2\n\n");
        // The old times are put back, and "k=2" is as long as "k=1", so the status the cache knows
        // still matches.
        const timespec times[2] = {before.st_atim, before.st_mtim};
        ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    }
    // files[32] is still cached, so the old value is answered.
    EXPECT_EQ(Value("s", "k", files[32]), "1") << "still cached";
    EXPECT_EQ(Value("s", "k", files[0]), "2") << "evicted, so read again";
}

TEST_F(IniTest, BareNamesLiveNextToTheDefaultFile) {
    const std::string defaultFile = PathOf(".varOzori.ini");
    // Sets the default file. A bare file name is then placed beside it, named after the default's
    // stem, an underscore and the bare name.
    WISP_ExtendedAPI("INIFILE", const_cast<char*>(defaultFile.c_str()));
    // A null file name writes the default file itself.
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "d", nullptr));
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "p", "plugin"));
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "a", "a.INI"));
    EXPECT_TRUE(WritePrivateProfileString("s", "k", "t", "a.txt"));
    // The default is cleared so later tests do not inherit it.
    WISP_ExtendedAPI("INIFILE", nullptr);
    EXPECT_EQ(ReadFile(defaultFile), "[s]\nk=d\n\n");
    EXPECT_EQ(ReadFile(PathOf(".varOzori_plugin.ini")), "[s]\nk=p\n\n");
    EXPECT_EQ(ReadFile(PathOf(".varOzori_a.INI")), "[s]\nk=a\n\n");
    // A name ending in .ini in any case keeps its ending; any other name gets .ini added.
    EXPECT_EQ(ReadFile(PathOf(".varOzori_a.txt.ini")), "[s]\nk=t\n\n");
}

// A reader in another process sees the old file or the new one, never a mix.
TEST_F(IniTest, AForkedReaderNeverSeesATornFile) {
    const std::string file = PathOf("shared.ini");
    const std::string shortValue = "x";
    const std::string longValue(100000, 'y');
    const std::string shortText = "[s]\nk=" + shortValue + "\n\n";
    const std::string longText = "[s]\nk=" + longValue + "\n\n";
    ASSERT_TRUE(WritePrivateProfileString("s", "k", shortValue.c_str(), file.c_str()));
    int stop[2];
    // The pipe tells the reader when to stop, because its read end gives no byte until the parent
    // closes the write end.
    ASSERT_EQ(pipe(stop), 0);
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        close(stop[1]);
        // In non-blocking mode, read answers -1 while the pipe is open and empty, so the loop
        // keeps reading the file. Once the parent closes its end, read answers 0 and the loop
        // stops.
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        int torn = 0;
        char ignored;
        while (read(stop[0], &ignored, 1) < 0) {
            const std::string text = ReadFile(file);
            if (text != shortText && text != longText)
                ++torn;
        }
        // _exit leaves the child without running the process's exit handlers, and the exit status
        // carries the result.
        _exit(torn == 0 ? 0 : 1);
    }
    close(stop[0]);
    for (int i = 0; i < 200; ++i) {
        // Even turns write the 100000-character value and odd ones the short one, so the file's
        // size changes on every write.
        const std::string& value = i % 2 ? shortValue : longValue;
        ASSERT_TRUE(WritePrivateProfileString("s", "k", value.c_str(), file.c_str()));
    }
    // Closing the write end ends the reader's loop, so waitpid below returns.
    close(stop[1]);
    int status = 0;
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw a torn file";
}

} // namespace
