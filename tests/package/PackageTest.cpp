// The Debian package as a user gets it: what it installs and where, what it
// depends on, and that the programs it installs work from there.
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

TRun run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

QString thePackage()
{
    const QStringList debs = QDir(SLD_PACKAGE_DIR).entryList({"sldplay_*.deb"}, QDir::Files);
    EXPECT_EQ(debs.size(), 1) << debs.join(", ").toStdString();
    return debs.isEmpty() ? QString() : QString(SLD_PACKAGE_DIR "/") + debs[0];
}

// The regular files of the package, as "path mode".
QStringList fileList(const QString& deb)
{
    QStringList files;
    for (const QString& line : run("dpkg-deb", {"-c", deb}).out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        if (!cols.isEmpty() && cols.front().startsWith('-'))
            files << cols.back() + " " + cols.front();
    }
    files.sort();
    return files;
}

TEST(Package, InstallsExactlyTheProgramsManPagesAndReadme)
{
    const QString deb = thePackage();
    ASSERT_FALSE(deb.isEmpty());
    EXPECT_EQ(fileList(deb), (QStringList{"./usr/bin/sldplay -rwxr-xr-x", "./usr/bin/sldtool -rwxr-xr-x",
                                          "./usr/share/doc/sldplay/README.md -rw-r--r--",
                                          "./usr/share/man/man1/sldplay.1.gz -rw-r--r--",
                                          "./usr/share/man/man1/sldtool.1.gz -rw-r--r--"}));
}

TEST(Package, FieldsAndRuntimeDependencies)
{
    const QString deb = thePackage();
    ASSERT_FALSE(deb.isEmpty());
    EXPECT_EQ(run("dpkg-deb", {"-f", deb, "Package"}).out, "sldplay\n");
    EXPECT_EQ(run("dpkg-deb", {"-f", deb, "Version"}).out, SLD_VERSION "\n");
    const QStringList depends = run("dpkg-deb", {"-f", deb, "Depends"}).out.trimmed().split(", ");
    // What the programs link (found by dpkg-shlibdeps) and the stand-in fonts.
    for (const char* package : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libavformat59",
                                "libavcodec59", "libswscale6", "zlib1g", "fonts-liberation2"}) {
        bool found = false;
        for (const QString& d : depends)
            found = found || d == package || d.startsWith(QString(package) + " (");
        EXPECT_TRUE(found) << package << " missing from Depends: " << depends.join(", ").toStdString();
    }
}

class Unpacked : public testing::Test {
protected:
    void SetUp() override
    {
        const QString deb = thePackage();
        ASSERT_FALSE(deb.isEmpty());
        root = sldtest::scratchDir(QString("package-root-") +
                                   testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(run("dpkg-deb", {"-x", deb, root}).exitCode, 0);
        bin = root + "/usr/bin";
    }
    QString root;
    QString bin;
};

TEST_F(Unpacked, SldtoolRunsFromThereOnTheSample)
{
    const TRun version = run(bin + "/sldtool", {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "sldtool " SLD_VERSION "\n");
    const TRun info = run(bin + "/sldtool", {"info", SLD_BINARY_DIR "/samples/sample.sld"});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith("payload at offset 0, ")) << info.out.toStdString();
}

TEST_F(Unpacked, InstalledPlayerKeepsItsStampAndCarriesAShow)
{
    QFile player(bin + "/sldplay");
    ASSERT_TRUE(player.open(QIODevice::ReadOnly));
    ASSERT_TRUE(player.seek(252));
    EXPECT_EQ(player.read(4), QByteArray(4, '\0')) << "the payload offset word of the installed sldplay is in use";
    player.close();
    // bundle takes the sldplay beside the installed sldtool.
    const QString show = root + "/show";
    const TRun bundle = run(bin + "/sldtool", {"bundle", SLD_BINARY_DIR "/samples/sample.sld", "-o", show});
    ASSERT_EQ(bundle.exitCode, 0) << bundle.err.toStdString();
    const TRun info = run(bin + "/sldtool", {"info", show});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith(QString("payload at offset %1, ").arg(QFile(bin + "/sldplay").size())))
        << info.out.toStdString();
}

TEST_F(Unpacked, ManPagesAreGzippedTroff)
{
    for (const char* page : {"sldplay.1", "sldtool.1"}) {
        const TRun text = run("gzip", {"-dc", root + "/usr/share/man/man1/" + page + ".gz"});
        EXPECT_EQ(text.exitCode, 0) << page;
        EXPECT_TRUE(text.out.startsWith(QString(".TH ") + QString(page).section('.', 0, 0).toUpper() + " 1"))
            << page;
    }
}

} // namespace
