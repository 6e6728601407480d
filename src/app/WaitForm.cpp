#include "app/WaitForm.h"

#include "app/Application.h"
#include "platform/codepage/CodePage.h"
#include "platform/window/ShowScreen.h"
#include "text/ResourceStrings.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace sld {

namespace {
TWaitForm* gWaitForm = nullptr;
constexpr int kClientWidth = 218;
constexpr int kClientHeight = 75;
} // namespace

TWaitForm::TWaitForm()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus)
{
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    setPalette(pal);
    // Disabled: the notice takes no input.
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);

    Bevel1 = new QFrame(this);
    Bevel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel1->setGeometry(0, 0, kClientWidth, kClientHeight);

    LblWait = new QLabel(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    font.setBold(true);
    LblWait->setFont(font);
    QPalette lp = LblWait->palette();
    lp.setColor(QPalette::WindowText, Qt::black);
    lp.setColor(QPalette::Disabled, QPalette::WindowText, Qt::black);
    LblWait->setPalette(lp);
    LblWait->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LblWait->move(0, 28);

    // Centred on the monitor the show is to cover.
    if (QScreen* s = ShowScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - kClientWidth) / 2, g.y() + (g.height() - kClientHeight) / 2);
    }
    FormCreate();
}

void TWaitForm::FormCreate()
{
    LblWait->setText(QString::fromStdString(ToAnsi(LoadWideResString(10))));
    LblWait->adjustSize();
    // Integer division toward zero, as the form was laid out.
    LblWait->move((kClientWidth - LblWait->width()) / 2, LblWait->y());
}

void ShowWaitForm()
{
    // The label's Central European character set selects nothing in
    // Unicode text, so there is nothing to set for it here.
    gWaitForm = new TWaitForm();
    gWaitForm->show();
    ProcessMessages();
}

void FreeWaitForm()
{
    delete gWaitForm;
    gWaitForm = nullptr;
    ProcessMessages();
}

TWaitForm* WaitForm()
{
    return gWaitForm;
}

} // namespace sld
