/*
 * Compares images pixel by pixel for the tests and gives them paths to source files and scratch
 * folders. imagesMatch brings both images to one pixel format, rejects different sizes, then
 * counts the pixels whose largest channel difference exceeds the tolerance and weighs their share
 * against the accepted fraction. Pictures are saved only when a comparison fails. countColour uses
 * the same channel measure against a single colour. The folders come from macros that the build
 * must define as string literals.
 */
#include "ImageCompare.h"

#include <QDir>
#include <QCoreApplication>
#include <cstdlib>

namespace sldtest {

// Returns the largest of the red, green and blue differences and ignores alpha: (10, 20, 30)
// against (12, 15, 30) gives 5.
static int channelDiff(QRgb a, QRgb b)
{
    int d = std::abs(qRed(a) - qRed(b));
    d = std::max(d, std::abs(qGreen(a) - qGreen(b)));
    d = std::max(d, std::abs(qBlue(a) - qBlue(b)));
    return d;
}

testing::AssertionResult imagesMatch(const QImage& actualIn, const QImage& expectedIn,
                                     ImageTolerance tolerance, const QString& name)
{
    // Both images become 32-bit RGB so that the scan lines below can be read as QRgb, and a mere
    // difference in storage format does not count as a mismatch.
    const QImage actual = actualIn.convertToFormat(QImage::Format_RGB32);
    const QImage expected = expectedIn.convertToFormat(QImage::Format_RGB32);
    // Returns the common path without its suffix, for use in the failure message. A null diff,
    // passed when the sizes differ, is not saved.
    auto dump = [&](const QImage& diff) {
        QDir().mkpath(QStringLiteral(SLD_BINARY_DIR_FOR_FAILURES));
        const QString base = QStringLiteral(SLD_BINARY_DIR_FOR_FAILURES) + "/" + name;
        actual.save(base + "-actual.png");
        expected.save(base + "-expected.png");
        if (!diff.isNull())
            diff.save(base + "-diff.png");
        return base;
    };
    if (actual.size() != expected.size()) {
        const QString base = dump(QImage());
        return testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << " instead of "
               << expected.width() << "x" << expected.height() << " (see " << base.toStdString() << "-*.png)";
    }
    QImage diff(actual.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    qint64 bad = 0;
    int worst = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const QRgb* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(diff.scanLine(y));
        for (int x = 0; x < actual.width(); ++x) {
            const int c = channelDiff(a[x], e[x]);
            worst = std::max(worst, c);
            // A difference equal to the tolerance still passes.
            if (c > tolerance.channel) {
                ++bad;
                d[x] = qRgb(255, 0, 0);
            }
        }
    }
    const qint64 total = qint64(actual.width()) * actual.height();
    // The test for zero pixels comes first to avoid dividing zero by zero; two empty images of
    // equal size match. With badFraction 0.01, a 100x100 image may have 100 bad pixels.
    if (total == 0 || double(bad) / double(total) <= tolerance.badFraction)
        return testing::AssertionSuccess();
    const QString base = dump(diff);
    return testing::AssertionFailure()
           << bad << " of " << total << " pixels differ by more than " << tolerance.channel
           << " (worst " << worst << "); see " << base.toStdString() << "-*.png";
}

int countColour(const QImage& imgIn, const QRect& rect, QRgb c, int channel)
{
    const QImage img = imgIn.convertToFormat(QImage::Format_RGB32);
    // Clipping keeps pixel() inside the image. QRect's bottom and right are inclusive, hence the
    // <= in the loops, and an empty intersection runs neither of them.
    const QRect r = rect.intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (channelDiff(img.pixel(x, y), c) <= channel)
                ++n;
    return n;
}

QString sourcePath(const QString& relative)
{
    return QStringLiteral(SLD_SOURCE_DIR_FOR_TESTS) + "/" + relative;
}

QString scratchDir(const QString& name)
{
    const QString path = QStringLiteral(SLD_BINARY_DIR_FOR_FAILURES) + "/../scratch/" + name;
    // Whatever an earlier run left under this name is deleted, so two tests that share a name
    // would wipe each other's files.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return QDir(path).absolutePath();
}

} // namespace sldtest
