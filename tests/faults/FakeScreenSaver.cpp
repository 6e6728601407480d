// fake-screensaver LOG: the desktop's screen saver as the session bus
// offers it (org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver),
// keeping no screen saver at all: every Inhibit and UnInhibit is written to
// LOG as it arrives, one line each ("Inhibit APP REASON -> COOKIE",
// "UnInhibit COOKIE"), and "ready" once the name is taken.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFile>
#include <QObject>
#include <QTextStream>

#include <cstdio>

class TFakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    explicit TFakeScreenSaver(const QString& log) : FLog(log) {}

    void Note(const QString& line)
    {
        QFile f(FLog);
        if (f.open(QIODevice::Append | QIODevice::Text))
            QTextStream(&f) << line << '\n';
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        const uint cookie = ++FLast;
        Note(QString("Inhibit %1 %2 -> %3").arg(application, reason).arg(cookie));
        return cookie;
    }
    void UnInhibit(uint cookie) { Note(QString("UnInhibit %1").arg(cookie)); }

private:
    QString FLog;
    uint FLast = 41;  // cookies start at 42, so a zero cookie is seen to be wrong
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: fake-screensaver LOG\n");
        return 2;
    }
    TFakeScreenSaver saver(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots) ||
        !bus.registerService("org.freedesktop.ScreenSaver")) {
        std::fprintf(stderr, "fake-screensaver: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    saver.Note("ready");
    return app.exec();
}

#include "FakeScreenSaver.moc"
