// A stamped executable that exercises what a moved program header table
// could break: a static initialiser, an exception thrown and caught across
// frames (the unwinder finds .eh_frame_hdr through the program headers),
// a shared library (QtCore) loaded and called, and reading its own file's
// payload through the word at offset 252.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <stdexcept>

namespace {

// Set by a static initialiser before main runs.
int g_initialised = 0;
struct Initialiser {
    Initialiser() { g_initialised = 42; }
} g_initialiser;

[[gnu::noinline]] void Thrower(int depth)
{
    if (depth == 0)
        throw std::runtime_error("thrown three frames down");
    Thrower(depth - 1);
}

// The payload the word at offset 252 points to: "none" when the word is 0,
// else its size and first six bytes.
QString PayloadSummary()
{
    QFile self("/proc/self/exe");
    if (!self.open(QIODevice::ReadOnly))
        return "unreadable";
    const QByteArray file = self.readAll();
    if (file.size() < 256)
        return "short file";
    const auto* b = reinterpret_cast<const unsigned char*>(file.constData()) + 252;
    const quint32 offset = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    if (offset == 0)
        return "none";
    if (offset >= quint32(file.size()))
        return "outside the file";
    const QByteArray payload = file.mid(qsizetype(offset));
    return QString("%1 bytes %2").arg(payload.size()).arg(QString::fromLatin1(payload.left(6)));
}

} // namespace

int main()
{
    QString caught = "nothing";
    try {
        Thrower(3);
    } catch (const std::exception& e) {
        caught = QString::fromUtf8(e.what());
    }
    std::printf("stamp-probe init=%d caught=%s payload=%s\n", g_initialised,
                caught.toUtf8().constData(), PayloadSummary().toUtf8().constData());
    return caught == "nothing" ? 3 : 0;
}
