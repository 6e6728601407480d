// The payload is copied into memory at start, so what happens to the
// executable's file afterwards changes nothing: the player keeps no
// descriptor of it, and with the file deleted, or replaced by a truncated
// copy or one whose payload is overwritten, the later slides still show as
// sldtool renders them from an untouched copy.
//
// The running file itself cannot be truncated or written: the kernel refuses
// any write access to an executable that runs (ETXTBSY). What can happen to
// it is what happens to its name: it is removed or another file is renamed
// over it, as an update or a copy over the old one does.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QFile>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

using namespace faults;

struct TChange {
    const char* name;
    const char* steps;  // shell steps on "$show", the running player's file
};

void PrintTo(const TChange& c, std::ostream* os) { *os << c.name; }

class ChangedExecutable : public testing::TestWithParam<TChange> {};

TEST_P(ChangedExecutable, ChangesNothingAfterStart)
{
    const TChange& c = GetParam();
    if (const QString tool = MissingTool(); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir = sldtest::scratchDir(QString("faults-changed-%1").arg(c.name));

    const QJsonObject manifest = ThreeColourShow(dir, "Podmieniony plik");
    QString error;
    const QString original = PackShow(dir, manifest, "original", &error);
    ASSERT_FALSE(original.isEmpty()) << error.toStdString();
    const QString running = dir + "/show";
    ASSERT_TRUE(QFile::copy(original, running));

    // After slide 1: the descriptors, then the change, then slides 2, 3 and
    // (with Home) 1 again.
    const TRun run = RunOnXvfb(dir, running, QString(R"SH(
start
ls -l /proc/"$pid"/fd >"$out/fds"
%1
next
settle
shot slide-2
next
settle
shot slide-3
key Home
settle
shot slide-1
endbutton
finish 20
)SH").arg(c.steps));
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    const QString fds = ReadText(dir + "/fds");
    ASSERT_FALSE(fds.isEmpty());
    EXPECT_FALSE(fds.contains(running)) << "the player keeps its file open:\n" << fds.toStdString();
    QFile now(running), before(original);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_FALSE(now.open(QIODevice::ReadOnly) && now.readAll() == before.readAll())
        << "the change was not made";

    for (int n : {2, 3, 1}) {
        const QImage shot(dir + QString("/slide-%1.png").arg(n));
        const QImage expected = Render(original, n, dir + QString("/expected-%1.png").arg(n));
        ASSERT_EQ(shot.size(), QSize(kWidth, kHeight)) << "slide " << n;
        ASSERT_EQ(expected.size(), QSize(kWidth, kHeight)) << "slide " << n;
        EXPECT_TRUE(sldtest::imagesMatch(WithoutButtons(shot), WithoutButtons(expected), {0, 0},
                                         QString("faults-changed-%1-slide-%2").arg(c.name).arg(n)));
    }
    EXPECT_EQ(ReadText(dir + "/status"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChangedExecutable,
    testing::Values(
        TChange{"Deleted", R"(rm -f "$show")"},
        // 300 bytes: the payload offset word at 252 stays, pointing past the end.
        TChange{"TruncatedCopyRenamedOver", R"(head -c 300 "$show" >"$show.new" && mv -f "$show.new" "$show")"},
        // Same size, every byte from the middle of the file on zeroed.
        TChange{"PayloadOverwritten", R"(size=$(stat -c %s "$show")
{ head -c $((size / 2)) "$show"; head -c $((size - size / 2)) /dev/zero; } >"$show.new"
mv -f "$show.new" "$show")"}),
    [](const testing::TestParamInfo<TChange>& i) { return std::string(i.param.name); });

} // namespace
