// The stamped probe runs exactly as an ordinary executable does, before and
// after a payload is appended behind it and the word at 252 points to it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdint>

namespace {

// The defaults describe a failed run (exit code -1, CrashExit), so a result that was not filled in
// cannot pass for a clean exit.
struct RunResult {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out, err;
};

// Runs the program to its end and collects both output streams. The wait is checked with EXPECT,
// so a failed start or a run over 60 seconds is recorded as a failure and a result still comes
// back for the caller's own checks.
RunResult RunProgram(const QString& program, const QStringList& args = {})
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitCode(), p.exitStatus(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// Reads four bytes as a little-endian word, whatever the host's byte order. The caller must make
// sure that off + 4 lies within the file. The unsigned char view keeps bytes from 0x80 up from
// being sign-extended; bytes 10 20 00 00 (hex) give 0x2010.
std::uint32_t WordAt(const QByteArray& file, qsizetype off)
{
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData()) + off;
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
           std::uint32_t(b[3]) << 24;
}

const QString kProbe = QStringLiteral(STAMP_PROBE);

} // namespace

TEST(StampedProbe, RunsPlainWithTheWordAt252Free)
{
    const QByteArray file = ReadAll(kProbe);
    ASSERT_GE(file.size(), 256);
    EXPECT_EQ(WordAt(file, 252), 0u);

    const RunResult r = RunProgram(kProbe);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.toStdString(),
              "stamp-probe init=42 caught=thrown three frames down payload=none\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

TEST(StampedProbe, RunsWithAPayloadAppendedAndFindsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray file = ReadAll(kProbe);
    // Taken before anything is appended, so the old size is the index of the payload's first byte.
    const auto payloadOffset = std::uint32_t(file.size());
    // The payload: the 10-byte header, then 4096 bytes of noise (a fixed
    // linear congruential sequence) standing in for the parts.
    QByteArray payload("SLD2.0\0\0\0\0", 10);
    std::uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which makes the bytes the same on every run.
        x = x * 1103515245u + 12345u;
        payload.append(char(x >> 24));
    }
    file.append(payload);
    // Stores the offset low byte first, the order in which WordAt and the probe read it: 0x2010
    // becomes 10 20 00 00.
    for (int i = 0; i < 4; ++i)
        file[252 + i] = char(payloadOffset >> (8 * i));

    const QString carrier = dir.filePath("carrier");
    QFile out(carrier);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(file), file.size());
    // The file must be closed before it is run: buffered bytes have to reach the disk, and Linux
    // refuses to execute a file that is still open for writing.
    out.close();
    ASSERT_TRUE(out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const RunResult r = RunProgram(carrier);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    // 4106 is the 10-byte header plus 4096 bytes of noise.
    EXPECT_EQ(r.out.toStdString(),
              "stamp-probe init=42 caught=thrown three frames down payload=4106 bytes SLD2.0\n");
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// readelf reads the moved table without complaint, and finds PT_PHDR where
// e_phoff says the table is, past the payload word.
TEST(StampedProbe, ReadelfFindsTheMovedTable)
{
    const QString readelf = QStandardPaths::findExecutable("readelf");
    if (readelf.isEmpty())
        GTEST_SKIP() << "readelf (binutils) is not installed";
    // The W option keeps each program header on one line, which the PHDR pattern below relies on.
    const RunResult r = RunProgram(readelf, {"-lW", kProbe});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    const auto start = QRegularExpression("program headers, starting at offset (\\d+)").match(text);
    ASSERT_TRUE(start.hasMatch()) << text.toStdString();
    const qulonglong phoff = start.captured(1).toULongLong();
    // The word takes bytes 252 to 255, so 256 is the first offset that does not overlap it.
    EXPECT_GE(phoff, 256u);
    const auto phdr = QRegularExpression("PHDR\\s+0x([0-9a-f]+)").match(text);
    ASSERT_TRUE(phdr.hasMatch()) << text.toStdString();
    EXPECT_EQ(phdr.captured(1).toULongLong(nullptr, 16), phoff);
}
