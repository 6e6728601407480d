#pragma once
// Runs an action on the next modal dialog once it is shown, from inside its
// own modal loop. A dialog the action leaves open is closed with -1 after a
// few seconds, so a failing test ends instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace dialogstest {

inline void WhenModal(std::function<void(QDialog&)> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        QPointer<QDialog> guard(dialog);
        action(*dialog);
        QTimer::singleShot(3000, [guard] {
            if (guard && guard->isVisible())
                guard->done(-1);
        });
    });
    poll->start();
}

// Answers the next message form with OK, keeping its text in message.
inline void AnswerMessageWithOk(QString& message)
{
    WhenModal([&message](QDialog& d) {
        if (auto* label = d.findChild<QLabel*>(QStringLiteral("Message")))
            message = label->text();
        d.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
}

// The widget that takes keys typed into the dialog.
inline QWidget* KeyTarget(QDialog& dialog)
{
    QWidget* w = dialog.focusWidget();
    return w ? w : &dialog;
}

} // namespace dialogstest
