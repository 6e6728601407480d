// sldtool's command line as a user meets it: the exact texts of bad usage
// and bad input, "--opt=value", "-o -" for stdout, and outputs that are put
// in place whole or not at all, even when the tool is interrupted.
#include "../ToolTestSupport.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

// Failed comparisons print Qt's texts as UTF-8.
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '[' << l.join(", ").toStdString() << ']'; }

namespace {

const QString kTool = SLD_BINARY_DIR "/bin/sldtool";
const QString kSample = SLD_SOURCE_DIR "/samples/sample/manifest.json";

using tooltest::ToolRun;

ToolRun sldtool(const QStringList& args) { return tooltest::runProgram(kTool, args, 60000); }

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The sample packed as a bare payload into dir (each test has its own: the
// tests run side by side).
QString PackSample(const QString& dir)
{
    const ToolRun r = sldtool({"pack", kSample, "-o", dir + "/sample.sld"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return dir + "/sample.sld";
}

// ------------------------------------------------------------ the texts

struct TextCase {
    const char* name;
    QStringList args;  // "%D" stands for the case's scratch folder, "%S" for the sample
    int exitCode;
    QString err;       // all of stderr, "%D" and "%S" as in args
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class SldToolSays : public testing::TestWithParam<TextCase> {};

TEST_P(SldToolSays, ExactlyThisOnStderr)
{
    const TextCase& c = GetParam();
    const QString dir = sldtest::scratchDir(QString("sldtool-says-") + c.name);
    // A file that is no presentation: text, longer than the word at 252.
    ASSERT_TRUE(writeFile(dir + "/notes.txt", QByteArray(400, 'a')));
    const QString sample = PackSample(dir);
    const auto fill = [&](QString s) { return s.replace("%D", dir).replace("%S", sample); };
    QStringList args;
    for (const QString& a : c.args)
        args << fill(a);
    const ToolRun r = sldtool(args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err, fill(c.err));
    EXPECT_EQ(r.out, "");
}

const QString kTryTool = "Try 'sldtool --help' for more information.\n";
QString tryCommand(const char* command) { return QString("Try 'sldtool %1 --help' for more information.\n").arg(command); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SldToolSays,
    testing::Values(
        TextCase{"NoCommand", {}, 2, "usage: sldtool COMMAND [ARGS]\n" + kTryTool},
        TextCase{"UnknownCommand", {"render2"}, 2, "sldtool: unknown command render2\n" + kTryTool},
        TextCase{"PackWithoutOutput", {"pack", "m.json"}, 2, "sldtool pack: missing option -o\n" + tryCommand("pack")},
        TextCase{"PackOptionWithoutValue", {"pack", "m.json", "-o"}, 2,
                 "sldtool pack: option -o needs a value\n" + tryCommand("pack")},
        TextCase{"UnknownOption", {"info", "x.sld", "--yaml"}, 2,
                 "sldtool info: unknown option --yaml\n" + tryCommand("info")},
        TextCase{"UnknownOptionWithValue", {"info", "x.sld", "--yaml=1"}, 2,
                 "sldtool info: unknown option --yaml\n" + tryCommand("info")},
        TextCase{"FlagGivenAValue", {"info", "x.sld", "--json=yes"}, 2,
                 "sldtool info: option --json takes no value\n" + tryCommand("info")},
        TextCase{"InfoTwoFiles", {"info", "a", "b"}, 2, "sldtool info: expected one FILE\n" + tryCommand("info")},
        TextCase{"ExtractWithoutDir", {"extract", "a"}, 2, "sldtool extract: expected FILE and DIR\n" + tryCommand("extract")},
        TextCase{"BundleWithoutOutput", {"bundle", "a"}, 2, "sldtool bundle: missing option -o\n" + tryCommand("bundle")},
        TextCase{"SheetNotToStdout", {"sheet", "%S", "-o", "-"}, 2,
                 "sldtool sheet: this command cannot write to stdout (-o -)\n" + tryCommand("sheet")},
        TextCase{"ItemNameMisspelt", {"extract", "%S", "--item=slide1", "-o", "-"}, 2,
                 "sldtool extract: --item wants common-NN or slideNNN-NN (as extract names the files), not "
                 "'slide1'\n" + tryCommand("extract")},
        TextCase{"MissingFile", {"info", "%D/none.sld"}, 1,
                 "sldtool info: cannot read %D/none.sld: No such file or directory\n"},
        TextCase{"Directory", {"render", "%D", "--slide", "1", "-o", "%D/x.png"}, 1,
                 "sldtool render: cannot read %D: it is a directory, and only regular files are read\n"},
        TextCase{"OutputFolderMissing", {"render", "%S", "--slide", "1", "-o", "%D/gone/x.png"}, 1,
                 "sldtool render: cannot write %D/gone/x.png: No such file or directory\n"},
        TextCase{"NoPresentationInfo", {"info", "%D/notes.txt"}, 1,
                 "sldtool info: no presentation found in %D/notes.txt\n"},
        TextCase{"NoPresentationBundle", {"bundle", "%D/notes.txt", "-o", "%D/x", "--player", "%D/notes.txt"}, 1,
                 "sldtool bundle: no presentation found in %D/notes.txt\n"},
        TextCase{"NoPresentationCheck", {"check", "%D/notes.txt"}, 1,
                 "sldtool check: no presentation found in %D/notes.txt\n"},
        TextCase{"PlayerWithNothingStamped", {"info", SLD_BINARY_DIR "/bin/sldplay"}, 1,
                 "sldtool info: no presentation found in " SLD_BINARY_DIR "/bin/sldplay\n"},
        TextCase{"NoSuchItem", {"extract", "%S", "--item", "slide001-99", "-o", "-"}, 1,
                 "sldtool extract: slide001-99: part 1 has 2 records\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ --opt=value

TEST(SldToolOptions, OptEqualsValueReadsAsOptSpaceValue)
{
    const QString dir = sldtest::scratchDir("sldtool-opt-equals");
    const QString sample = PackSample(dir);
    const ToolRun spaced = sldtool({"render", sample, "--slide", "2", "--size", "320x240", "-o", dir + "/a.png"});
    ASSERT_EQ(spaced.exitCode, 0) << spaced.err.toStdString();
    const ToolRun joined = sldtool({"render", sample, "--slide=2", "--size=320x240", "-o", dir + "/b.png"});
    ASSERT_EQ(joined.exitCode, 0) << joined.err.toStdString();
    EXPECT_EQ(QImage(dir + "/b.png").size(), QSize(320, 240));
    EXPECT_EQ(readFile(dir + "/b.png"), readFile(dir + "/a.png"));
    // A value that itself holds "=" is kept whole.
    const ToolRun value = sldtool({"render", sample, "--slide=2", "--size=320x240=", "-o", dir + "/c.png"});
    EXPECT_EQ(value.exitCode, 2);
    EXPECT_TRUE(value.err.startsWith("sldtool render: --size wants a number from 1 to 16384\n")) << value.err.toStdString();
}

// ------------------------------------------------------------ -o -

struct StdoutCase {
    const char* name;
    QStringList toFile;    // "%O" the output file
    QStringList toStdout;  // the same with -o -
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class SldToolStdout : public testing::TestWithParam<StdoutCase> {};

TEST_P(SldToolStdout, GivesTheBytesItWritesToAFile)
{
    const StdoutCase& c = GetParam();
    const QString dir = sldtest::scratchDir(QString("sldtool-stdout-") + c.name);
    const QString sample = PackSample(sldtest::scratchDir(QString("sldtool-stdout-sample-") + c.name));
    const auto fill = [&](const QStringList& list) {
        QStringList out;
        for (QString a : list)
            out << a.replace("%O", dir + "/out").replace("%S", sample);
        return out;
    };
    const ToolRun file = sldtool(fill(c.toFile));
    ASSERT_EQ(file.exitCode, 0) << file.err.toStdString();
    const QByteArray written = readFile(dir + "/out");
    ASSERT_GT(written.size(), 0);
    QProcess p;  // raw bytes: a PNG is no UTF-8
    p.start(kTool, fill(c.toStdout));
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(p.readAllStandardOutput(), written);
    // Nothing else lies in the folder: no temporary file stayed behind.
    EXPECT_EQ(QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"out"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SldToolStdout,
    testing::Values(
        StdoutCase{"RenderPng", {"render", "%S", "--slide", "1", "-o", "%O"}, {"render", "%S", "--slide", "1", "-o", "-"}},
        StdoutCase{"InfoJson", {"info", "%S", "--json", "-o", "%O"}, {"info", "%S", "--json", "-o", "-"}},
        StdoutCase{"InfoText", {"info", "%S", "-o", "%O"}, {"info", "%S"}},
        // Slide 1's first item, a bitmap, as extract writes slide001-00.bmp.
        StdoutCase{"ExtractOneItem", {"extract", "%S", "--item", "slide001-00", "-o", "%O"},
                   {"extract", "%S", "--item=slide001-00", "-o", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SldToolStdout, OneItemIsTheFileTheWholeExtractWrites)
{
    const QString dir = sldtest::scratchDir("sldtool-extract-item");
    const QString sample = PackSample(dir);
    ASSERT_EQ(sldtool({"extract", sample, dir + "/all"}).exitCode, 0);
    const QStringList files = QDir(dir + "/all").entryList({"slide001-00.*"});
    ASSERT_EQ(files.size(), 1);
    ASSERT_EQ(sldtool({"extract", sample, "--item", "slide001-00", "-o", dir + "/one"}).exitCode, 0);
    EXPECT_EQ(readFile(dir + "/one"), readFile(dir + "/all/" + files[0]));
}

// ------------------------------------------------------------ put in place whole

// The state letter of a process (R, S, T for stopped, ...), from /proc.
char ProcessState(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

struct InterruptCase {
    const char* name;
    QStringList args;  // "%D" the case's folder, "%S" the sample
    QString target;    // the first file it writes, below "%D"
    int signal;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class SldToolInterrupted : public testing::TestWithParam<InterruptCase> {};

// The tool is stopped with its first output written whole to the temporary
// file, just before the rename (a test hook), and then interrupted: the
// signal ends it as it would have, the temporary file and the private
// directory the clips were decoded into are gone, and the target keeps what
// it held before.
TEST_P(SldToolInterrupted, LeavesNoPartialFileAndTheOldOneAsItWas)
{
    const InterruptCase& c = GetParam();
    const QString dir = sldtest::scratchDir(QString("sldtool-interrupted-") + c.name);
    const QString sample = PackSample(sldtest::scratchDir(QString("sldtool-interrupted-sample-") + c.name));
    const QString out = dir + "/" + c.target;
    const QString folder = QFileInfo(out).path();
    const QString fileName = QFileInfo(out).fileName();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(writeFile(out, "what was there before"));
    QStringList args;
    for (QString a : c.args)
        args << a.replace("%D", dir).replace("%S", sample);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SLDTOOL_TEST_STOP_BEFORE_RENAME", "1");
    // Its private directory for the clips, which the signal must not leave.
    const QString tmp = sldtest::scratchDir(QString("sldtool-interrupted-tmp-") + c.name);
    env.insert("TMPDIR", tmp);
    p.setProcessEnvironment(env);
    p.start(kTool, args);
    ASSERT_TRUE(p.waitForStarted());
    const qint64 pid = p.processId();
    for (int i = 0; i < 600 && ProcessState(pid) != 'T' && p.state() == QProcess::Running; ++i)
        QThread::msleep(50);
    ASSERT_EQ(ProcessState(pid), 'T') << "the tool did not stop before its rename: "
                                      << p.readAllStandardError().toStdString();
    // Stopped: the whole output is in a temporary file beside the target.
    const QStringList temps = QDir(folder).entryList({"." + fileName + ".*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(temps.size(), 1) << "no temporary file beside the target";
    EXPECT_GT(QFile(folder + "/" + temps[0]).size(), 10);
    EXPECT_EQ(readFile(out), "what was there before");

    ::kill(pid_t(pid), c.signal);
    ::kill(pid_t(pid), SIGCONT);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << "the signal did not end the tool";
    EXPECT_EQ(readFile(out), "what was there before");
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{fileName});
    EXPECT_EQ(QDir(tmp).entryList({"sldplay-*"}, QDir::AllEntries | QDir::Hidden), QStringList{})
        << "the private directory was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SldToolInterrupted,
    testing::Values(InterruptCase{"RenderPngCtrlC", {"render", "%S", "--slide", "1", "-o", "%D/out"}, "out", SIGINT},
                    InterruptCase{"HandoutPdfCtrlC", {"handout", "%S", "-o", "%D/out"}, "out", SIGINT},
                    InterruptCase{"SheetPngTerm", {"sheet", "%S", "-o", "%D/out"}, "out", SIGTERM},
                    InterruptCase{"PackHangup", {"pack", kSample, "-o", "%D/out"}, "out", SIGHUP},
                    // The common part's first item, the title text, is the
                    // first file extract writes.
                    InterruptCase{"ExtractCtrlC", {"extract", "%S", "%D/x"}, "x/common-00.txt", SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ pack's hint

TEST(SldToolPack, ABarePayloadIsToldToBeNamedSld)
{
    const QString dir = sldtest::scratchDir("sldtool-pack-hint");
    const ToolRun plain = sldtool({"pack", kSample, "-o", dir + "/show"});
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_EQ(plain.err, "sldtool pack: note: " + dir + "/show is a bare payload (no --player); name it show.sld, "
                         "or give --player EXE for a show that runs on its own\n");
    const ToolRun named = sldtool({"pack", kSample, "-o", dir + "/show.sld"});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.err, "");
    EXPECT_EQ(readFile(dir + "/show"), readFile(dir + "/show.sld"));
}

// ------------------------------------------------------------ Qt's noise

TEST(SldToolQuiet, NoWordOfAMissingRuntimeDirectory)
{
    const QString dir = sldtest::scratchDir("sldtool-no-xdg");
    const QString sample = PackSample(dir);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");
    env.remove("QT_QPA_PLATFORM");
    p.setProcessEnvironment(env);
    p.start(kTool, {"render", sample, "--slide", "1", "-o", dir + "/x.png"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardError()), "");
}

} // namespace
