// lintian, Debian's own checker, on the package: any error or warning fails.
// Its informational and pedantic notes are printed but let pass.
#include "PackageRun.h"

#include <QStandardPaths>
#include <iostream>
#include <gtest/gtest.h>

namespace {

using namespace pkgtest;

TEST(Lintian, FindsNoErrorsAndNoWarnings)
{
    if (QStandardPaths::findExecutable("lintian").isEmpty())
        GTEST_SKIP() << "lintian is not installed";
    const QString deb = thePackage();
    ASSERT_FALSE(deb.isEmpty());
    const TRun lintian = run("lintian", {"--info", "--pedantic", "--fail-on", "error,warning", deb}, 300000);
    QStringList faults;
    for (const QString& line : lintian.out.split('\n', Qt::SkipEmptyParts))
        if (line.startsWith("E: ") || line.startsWith("W: "))
            faults << line;
    std::cout << lintian.out.toStdString();
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(lintian.exitCode, 0) << lintian.err.toStdString();
}

} // namespace
