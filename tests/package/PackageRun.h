/*
 * Programs are run synchronously and come back as plain values, so a test can assert on the exit
 * code and on the exact text. The fixture builds on the two helpers: its SetUp finds the package,
 * has dpkg-deb extract it and derives the paths that the tests use. Extraction runs no maintainer
 * scripts, so tests see just the packed files.
 */
#pragma once
// What the package tests share: running a program, the one package that
// package_build made, and its contents unpacked into a throw-away root.
#include "ImageCompare.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace pkgtest {

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline TRun run(const QString& program, const QStringList& args, int timeoutMs = 120000,
                const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        p.kill();
    // After a kill, this second wait lets the process end before its status is read. A killed
    // process did not exit normally, so the result carries -1.
    p.waitForFinished(5000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QString thePackage()
{
    const QStringList debs = QDir(SLD_PACKAGE_DIR).entryList({"sldplay_*.deb"}, QDir::Files);
    // ASSERT needs a void function, so this records the failure and goes on; callers must check
    // for an empty path themselves.
    EXPECT_EQ(debs.size(), 1) << debs.join(", ").toStdString();
    return debs.isEmpty() ? QString() : QString(SLD_PACKAGE_DIR "/") + debs[0];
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
        share = root + "/usr/share";
    }
    QString root;
    QString bin;
    QString share;
};

} // namespace pkgtest
