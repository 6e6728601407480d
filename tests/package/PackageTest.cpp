// The Debian package as a user gets it: what it installs and where, what it
// depends on, and that the programs it installs work from there.
#include "PackageRun.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using namespace pkgtest;

// The regular files of the package, as "path mode".
QStringList fileList(const QString& deb)
{
    // The listing is in tar's style: the mode comes first and the path last, so "-rwxr-xr-x
    // root/root ... ./usr/bin/sldtool" becomes "./usr/bin/sldtool -rwxr-xr-x". Directories begin
    // with 'd' and symbolic links with 'l', so both are left out. Taking the last column relies on
    // paths without spaces.
    QStringList files;
    for (const QString& line : run("dpkg-deb", {"-c", deb}).out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList cols = line.split(' ', Qt::SkipEmptyParts);
        if (!cols.isEmpty() && cols.front().startsWith('-'))
            files << cols.back() + " " + cols.front();
    }
    files.sort();
    return files;
}

TEST(Package, InstallsExactlyTheProgramsDocumentsAndDesktopFiles)
{
    const QString deb = thePackage();
    ASSERT_FALSE(deb.isEmpty());
    QStringList expected{"./usr/bin/sldplay -rwxr-xr-x",
                         "./usr/bin/sldtool -rwxr-xr-x",
                         "./usr/share/applications/sldplay.desktop -rw-r--r--",
                         "./usr/share/doc/sldplay/README.md -rw-r--r--",
                         "./usr/share/doc/sldplay/changelog.gz -rw-r--r--",
                         "./usr/share/doc/sldplay/copyright -rw-r--r--",
                         "./usr/share/doc/sldplay/docs/images/handout-page.png -rw-r--r--",
                         "./usr/share/doc/sldplay/docs/images/sample-show.png -rw-r--r--",
                         "./usr/share/icons/hicolor/scalable/apps/sldplay.svg -rw-r--r--",
                         "./usr/share/man/man1/sldplay.1.gz -rw-r--r--",
                         "./usr/share/man/man1/sldtool.1.gz -rw-r--r--",
                         "./usr/share/mime/packages/sldplay.xml -rw-r--r--"};
    // Both %1 marks take the same number, so 16 gives "16x16".
    for (int size : {16, 32, 48, 64, 128, 256})
        expected << QString("./usr/share/icons/hicolor/%1x%1/apps/sldplay.png -rw-r--r--").arg(size);
    // fileList sorts in the same way, so only content counts: a missing file, an additional one or
    // a changed mode each fail the comparison.
    expected.sort();
    EXPECT_EQ(fileList(deb).join('\n').toStdString(), expected.join('\n').toStdString());
}

TEST(Package, FieldsAndRuntimeDependencies)
{
    const QString deb = thePackage();
    ASSERT_FALSE(deb.isEmpty());
    EXPECT_EQ(run("dpkg-deb", {"-f", deb, "Package"}).out, "sldplay\n");
    // dpkg-deb ends the value with a newline, which the literal includes; the match is exact.
    EXPECT_EQ(run("dpkg-deb", {"-f", deb, "Version"}).out, SLD_VERSION "\n");
    const QStringList depends = run("dpkg-deb", {"-f", deb, "Depends"}).out.trimmed().split(", ");
    // What the programs link (found by dpkg-shlibdeps) and the stand-in fonts.
    for (const char* package : {"libc6", "libqt6core6", "libqt6gui6", "libqt6widgets6", "libavformat59",
                                "libavcodec59", "libswscale6", "zlib1g", "fonts-liberation2"}) {
        bool found = false;
        // An entry is either the bare name or the name with a version in brackets. For "libc6",
        // "libc6 (>= 2.34)" matches but "libc6-dev" does not, which a plain prefix test would let
        // through.
        for (const QString& d : depends)
            found = found || d == package || d.startsWith(QString(package) + " (");
        EXPECT_TRUE(found) << package << " missing from Depends: " << depends.join(", ").toStdString();
    }
}

TEST_F(Unpacked, SldtoolRunsFromThereOnTheSample)
{
    const TRun version = run(bin + "/sldtool", {"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    EXPECT_EQ(version.out, "sldtool " SLD_VERSION "\n");
    // A bare .sld is all payload, hence offset 0; the bundled show in the next test reports a
    // different offset.
    const TRun info = run(bin + "/sldtool", {"info", SLD_BINARY_DIR "/samples/sample.sld"});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith("payload at offset 0, ")) << info.out.toStdString();
}

TEST_F(Unpacked, InstalledPlayerKeepsItsStampAndCarriesAShow)
{
    QFile player(bin + "/sldplay");
    ASSERT_TRUE(player.open(QIODevice::ReadOnly));
    // Bytes 252 to 255 of the installed player must be zero. A file too short to hold them fails
    // as well, because read then returns fewer than four bytes.
    ASSERT_TRUE(player.seek(252));
    EXPECT_EQ(player.read(4), QByteArray(4, '\0')) << "the payload offset word of the installed sldplay is in use";
    player.close();
    // bundle takes the sldplay beside the installed sldtool.
    const QString show = root + "/show";
    // The bundle must begin its payload exactly where the player's own bytes end: with a player of
    // 1000 bytes, info has to report offset 1000. This ties bundle, which writes the offset, to
    // info, which reads it back.
    const TRun bundle = run(bin + "/sldtool", {"bundle", SLD_BINARY_DIR "/samples/sample.sld", "-o", show});
    ASSERT_EQ(bundle.exitCode, 0) << bundle.err.toStdString();
    const TRun info = run(bin + "/sldtool", {"info", show});
    EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.startsWith(QString("payload at offset %1, ").arg(QFile(bin + "/sldplay").size())))
        << info.out.toStdString();
}

// One show at a time: a second file is refused before anything is shown.
TEST_F(Unpacked, InstalledPlayerRefusesMoreThanOneShow)
{
    // A player that opened a window instead of refusing would run into the 20 second limit, be
    // killed and give -1 rather than 2.
    const TRun player = run(bin + "/sldplay", {SLD_BINARY_DIR "/samples/sample.sld", SLD_BINARY_DIR "/samples/sample.sld"}, 20000);
    EXPECT_EQ(player.exitCode, 2);
    EXPECT_EQ(player.err.toStdString(), "sldplay: one FILE at a time, not 2\nTry 'sldplay --help' for more information.\n");
}

TEST_F(Unpacked, ManPagesAreGzippedTroff)
{
    for (const char* page : {"sldplay.1", "sldtool.1"}) {
        // The expected heading is made from the file name: "sldplay.1" is cut at the dot and put
        // in capitals, giving ".TH SLDPLAY 1".
        const TRun text = run("gzip", {"-dc", root + "/usr/share/man/man1/" + page + ".gz"});
        EXPECT_EQ(text.exitCode, 0) << page;
        EXPECT_TRUE(text.out.startsWith(QString(".TH ") + QString(page).section('.', 0, 0).toUpper() + " 1"))
            << page;
    }
}

TEST_F(Unpacked, ReadmeLinksReachFilesOfThePackage)
{
    const QString doc = share + "/doc/sldplay";
    QFile readme(doc + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // Markdown links and pictures to relative paths; anchors and URLs aside.
    const QRegularExpression link(R"(\]\(([^)#:\s]+)\))");
    int links = 0;
    // The pattern takes "docs/images/sample-show.png" out of "](docs/images/sample-show.png)". A
    // target with '#' or ':' in it does not match, so "#usage" and "https:" links are passed over.
    // The count goes up once per match.
    for (auto m = link.globalMatch(text); m.hasNext(); ++links) {
        const QString target = m.next().captured(1);
        EXPECT_TRUE(QFile::exists(doc + "/" + target)) << target.toStdString() << " is not in the package";
    }
    // Without a lower limit the test would pass on a README in which the pattern found nothing.
    EXPECT_GE(links, 2) << "the README's pictures were not found as links";
}

TEST_F(Unpacked, ChangelogAndCopyrightAreDebianShaped)
{
    const TRun changelog = run("gzip", {"-dc", share + "/doc/sldplay/changelog.gz"});
    ASSERT_EQ(changelog.exitCode, 0);
    // The newest entry stands first in a Debian changelog, so this fails when the version is
    // raised without a new entry.
    EXPECT_TRUE(changelog.out.startsWith("sldplay (" SLD_VERSION ") ")) << changelog.out.section('\n', 0, 0).toStdString();
    QFile copyright(share + "/doc/sldplay/copyright");
    ASSERT_TRUE(copyright.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copyright.readLine().startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
}

// Each PNG is rendered from the SVG at its folder's size: transparent in the
// corner, and the play triangle's red on a square of 1/16 of the size around
// its centroid, (128, 112) on the SVG's 256 grid.
TEST_F(Unpacked, IconsAreTheSvgAtTheirFoldersSizes)
{
    ASSERT_TRUE(QFile::exists(share + "/icons/hicolor/scalable/apps/sldplay.svg"));
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage icon(share + QString("/icons/hicolor/%1x%1/apps/sldplay.png").arg(size));
        // A missing or unreadable file gives a null image of size 0 x 0, so the test stops here
        // before any pixel is read.
        ASSERT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_EQ(qAlpha(icon.pixel(0, icon.height() - 1)), 0) << size;
        const int side = size / 16;
        // 7/16 of the size is 112 of 256. At size 64 the side is 4 and the square starts at (30,
        // 26); at size 16 it is the single pixel (8, 7).
        const QImage centre = icon.copy(size / 2 - side / 2, size * 7 / 16 - side / 2, side, side);
        EXPECT_EQ(sldtest::countColour(centre, centre.rect(), qRgb(0xd8, 0x45, 0x2b), 12), centre.width() * centre.height())
            << size;
    }
}

} // namespace
