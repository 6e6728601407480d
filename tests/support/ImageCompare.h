#pragma once
// Compares a rendered image with the expected one at an explicit tolerance.
// On failure the actual image and a difference image are written next to the
// test binary (tests/failures/<name>-actual.png, -expected.png, -diff.png) so
// a person can look at what went wrong.

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

namespace sldtest {

struct ImageTolerance {
    int channel = 0;         // largest accepted difference of one colour channel
    double badFraction = 0;  // share of pixels allowed to exceed it
};

testing::AssertionResult imagesMatch(const QImage& actual, const QImage& expected,
                                     ImageTolerance tolerance, const QString& name);

// Counts the pixels of img inside rect whose colour is within `channel` of c.
int countColour(const QImage& img, const QRect& rect, QRgb c, int channel = 0);

QString sourcePath(const QString& relative);   // a file of the source tree
QString scratchDir(const QString& name);       // an empty folder for one test

} // namespace sldtest
