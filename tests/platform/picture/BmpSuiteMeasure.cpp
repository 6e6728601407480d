// Measures the bitmap decoder on the BMP suite: every file of its good and
// questionable sets is decoded and compared with the reference picture(s)
// its page names for it. The suite is not part of the source tree; the test
// looks for it in SLD_BMPSUITE_DIR (or the shared corpus folder) and is
// skipped without it.
//
// A file counts as drawn right when it equals one of its references within
// one step per channel: the references are 8-bit pictures, and a file with
// wider channels (11 bits, say) holds the same colours quantised on its own
// scale, which can land half a step away. Our bitmaps are opaque, so reference pixels with
// zero alpha (colour undefined) are not compared, and partly transparent
// ones are compared by their colour.
#include "platform/picture/BitmapPicture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>

using namespace sld;

namespace {

constexpr int kChannelTolerance = 1;

QString suiteDir()
{
    const QByteArray env = qgetenv("SLD_BMPSUITE_DIR");
    return env.isEmpty() ? QStringLiteral("/work/shared/corpus/bmp/jsummers+bmpsuite") : QString::fromLocal8Bit(env);
}

// File (g/... or q/...) -> the reference pictures of its row.
std::map<QString, QStringList> references(const QString& html)
{
    std::map<QString, QStringList> out;
    const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression file(QStringLiteral("<td[^>]*>([gq]/[^<]+\\.bmp)</td>"));
    const QRegularExpression img(QStringLiteral("<img src=\"([^\"./][^\"]*\\.(?:png|jpg))\">"));
    for (auto r = row.globalMatch(html); r.hasNext();) {
        const QString cells = r.next().captured(1);
        const auto f = file.match(cells);
        if (!f.hasMatch())
            continue;
        QStringList refs;
        for (auto i = img.globalMatch(cells); i.hasNext();)
            refs << i.next().captured(1);
        out[f.captured(1)] = refs;
    }
    return out;
}

// Largest channel difference over the compared pixels; -1 when the sizes differ.
int worstDifference(const QImage& ours, const QImage& reference)
{
    if (ours.size() != reference.size())
        return -1;
    const QImage a = ours.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (qAlpha(pb[x]) == 0)
                continue;
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
        }
    }
    return worst;
}

} // namespace

TEST(BmpSuite, GoodAndQuestionableFilesMatchTheirReferences)
{
    const QString dir = suiteDir();
    QFile page(dir + "/html/bmpsuite.html");
    if (!page.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no BMP suite at " << dir.toStdString();
    const auto rows = references(QString::fromUtf8(page.readAll()));
    ASSERT_FALSE(rows.empty());
    std::map<char, int> total, equal;
    for (const auto& [name, refs] : rows) {
        QFile f(dir + "/" + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const char set = name[0].toLatin1();
        ++total[set];
        QString outcome;
        int best = -1;
        try {
            TBitmapPicture pic;
            pic.LoadFromBytes(f.readAll());
            const QImage ours = pic.Image();
            for (const QString& ref : refs) {
                const int d = worstDifference(ours, QImage(dir + "/html/" + ref));
                if (d >= 0 && (best < 0 || d < best))
                    best = d;
            }
            outcome = best < 0 ? "size differs" : best <= kChannelTolerance ? "equal" : QString("off by %1").arg(best);
        } catch (const PictureError& e) {
            outcome = QString("refused: ") + e.what();
        }
        const bool same = best >= 0 && best <= kChannelTolerance;
        if (same)
            ++equal[set];
        std::cout << "  " << name.toStdString() << ": " << outcome.toStdString() << "\n";
        // Every file of the good set must be drawn right; the questionable
        // ones are counted only.
        if (set == 'g') {
            EXPECT_TRUE(same) << name.toStdString() << ": " << outcome.toStdString();
        }
    }
    std::cout << "BMP suite, within " << kChannelTolerance << " per channel: good " << equal['g'] << " of "
              << total['g'] << ", questionable " << equal['q'] << " of " << total['q'] << "\n";
}
