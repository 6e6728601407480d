// A start-up that fails (a screen under 1024 x 768, a payload header that is
// not "SLD2.0", a common part that does not inflate) leaves the player
// window on screen behind the message: covering the whole screen, white and
// empty, without a button; the message stands over it, captioned "Błąd",
// with the keyboard in it, and after OK the player ends with status 1. On a
// bare X server and under openbox alike.
#include "ImageCompare.h"
#include "XvfbShow.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

using namespace faults;

struct TFailureCase {
    const char* Name;
    QSize Screen;
    qint64 PayloadByte;  // patched byte, counted from the payload's start; -1: none
    quint8 Value;        // its new value
};

void PrintTo(const TFailureCase& c, std::ostream* os) { *os << c.Name; }

const TFailureCase kFailureCases[] = {
    // One pixel too narrow: message 101, nothing loaded.
    {"ScreenTooSmall", {1023, 768}, -1, 0},
    // "SLD2.0" becomes "XLD2.0": message 100.
    {"WrongHeader", {kWidth, kHeight}, 0, 'X'},
    // Part 0 begins at 10 with the zlib header 0x78 0xDA; 0x00 names no
    // compression method: message 100.
    {"DamagedCommonPart", {kWidth, kHeight}, 10, 0x00},
};

// Writes Value over the payload's byte at Offset (the payload's offset is the
// word at file offset 252).
bool PatchPayload(const QString& path, qint64 Offset, quint8 Value)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    if (bytes.size() < 256)
        return false;
    const qint64 at = qFromLittleEndian<qint32>(bytes.constData() + 252) + Offset;
    if (at < 0 || at >= bytes.size())
        return false;
    bytes[at] = char(Value);
    return f.seek(0) && f.write(bytes) == bytes.size();
}

class FailureWindow : public testing::TestWithParam<std::tuple<TFailureCase, TDesktop>> {};

TEST_P(FailureWindow, IsEmptyWhiteAndFullScreenBehindTheMessage)
{
    const auto& [c, desktop] = GetParam();
    const QStringList wm = desktop == TDesktop::Openbox ? QStringList{"openbox"} : QStringList{};
    if (const QString tool = MissingTool(wm); !tool.isEmpty())
        GTEST_SKIP() << tool << " is missing";
    const QString dir =
        sldtest::scratchDir(QString("faults-failure-window-%1-%2").arg(c.Name, DesktopName(desktop)));
    QString error;
    const QString show = PackShow(dir, ThreeColourShow(dir, "Nieudany start"), "show", &error);
    ASSERT_FALSE(show.isEmpty()) << error.toStdString();
    if (c.PayloadByte >= 0) {
        ASSERT_TRUE(PatchPayload(show, c.PayloadByte, c.Value));
    }

    const TRun run = RunOnXvfb(dir, show, R"SH(
start
props failure
shot failure
key Return
finish 20
)SH",
                               {}, TXServer{desktop, c.Screen});
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    QImage white(c.Screen, QImage::Format_RGB32);
    white.fill(Qt::white);
    const QImage shot(dir + "/failure.png");
    ASSERT_EQ(shot.size(), c.Screen);
    ExpectDialogOverPlayer(ReadWindows(dir, "failure"), shot, white, "Błąd", true);
    EXPECT_EQ(ReadText(dir + "/status"), "1") << "the player did not end after OK";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FailureWindow, testing::Combine(testing::ValuesIn(kFailureCases), testing::ValuesIn(kDesktops)),
    [](const testing::TestParamInfo<std::tuple<TFailureCase, TDesktop>>& i) {
        return std::string(std::get<0>(i.param).Name) + "_" + DesktopName(std::get<1>(i.param));
    });

} // namespace
