#include "app/FrmDemo.h"

#include "app/Application.h"
#include "app/PaintBox.h"
#include "dialogs/InputNumber.h"
#include "dialogs/MessageForm.h"
#include "platform/codepage/CodePage.h"
#include "platform/log/Log.h"
#include "platform/system/Clock.h"
#include "present/ClipPlacement.h"
#include "present/CommonPart.h"
#include "present/SlideBitmaps.h"
#include "present/Transition.h"
#include "text/ResourceStrings.h"
#include "text/WideFormat.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>

static void InitAppResources()
{
    // The pictures live in the static app library; register them once.
    Q_INIT_RESOURCE(pictures);
}

namespace sld {

namespace {

constexpr int kMinScreenWidth = 1024;
constexpr int kMinScreenHeight = 768;
constexpr char kTagProperty[] = "Tag";
// Slide changes in progress at once: one may run inside the other's event run.
constexpr int kMaxSlideChanges = 2;

// The virtual-key codes the window's key handler tells apart.
constexpr std::uint16_t VK_BACK = 8;
constexpr std::uint16_t VK_RETURN = 13;
constexpr std::uint16_t VK_ESCAPE = 27;
constexpr std::uint16_t VK_SPACE = 32;
constexpr std::uint16_t VK_END = 35;
constexpr std::uint16_t VK_HOME = 36;
constexpr std::uint16_t VK_F1 = 112;
constexpr std::uint16_t VK_F5 = 116;

// The virtual-key code of a Qt key, 0 for keys the player never looks at.
std::uint16_t VirtualKeyOf(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(VK_F1 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return static_cast<std::uint16_t>(key);
    return 0;
}

// The slide index for a slide number typed into the go-to-slide dialog: the
// number rounded to the nearest integer, a half to the even neighbour, and
// limited to 1 .. count (the text can lie outside the dialog's range, and
// need not be a number at all), less one.
std::int32_t SlideNumberToIndex(double number, std::int32_t count)
{
    if (!(number >= 1))  // also NaN
        return 0;
    if (number > count)
        return count - 1;
    double whole = std::floor(number);
    const double fraction = number - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return std::clamp(std::int32_t(whole), std::int32_t(1), count) - 1;
}

QString Caption(std::uint32_t id)
{
    return QString::fromStdString(ToAnsi(LoadWideResString(id)));
}

// The message of a presentation that cannot be read (ANSI code page).
std::string DamagedFileText()
{
    return ToAnsi(LoadWideResString(100));
}

// The widget paints its background white.
void FillWhite(QWidget* widget)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, Qt::white);
    widget->setPalette(pal);
}

QScreen* PlayerScreen()
{
    return QGuiApplication::primaryScreen();
}

} // namespace

TFrmDemo::TFrmDemo(std::string ExecutablePath)
    // Borderless and covering the screen (FormCreate), but not kept above
    // other windows: its dialogs must come up above it.
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      FExecutablePath(std::move(ExecutablePath))
{
    InitAppResources();
    CreateControls();
    FormCreate();
}

TFrmDemo::~TFrmDemo()
{
    FormDestroy();
}

void TFrmDemo::CreateControls()
{
    FillWhite(this);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    resize(DesignClientWidth, DesignClientHeight);

    LblCopyright = new QLabel(this);
    {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(11);
        f.setBold(true);
        f.setItalic(true);
        LblCopyright->setFont(f);
        QPalette lp = LblCopyright->palette();
        lp.setColor(QPalette::WindowText, Qt::white);
        LblCopyright->setPalette(lp);
        LblCopyright->setAttribute(Qt::WA_TranslucentBackground);
        LblCopyright->setTextFormat(Qt::PlainText);
        LblCopyright->setAlignment(Qt::AlignRight | Qt::AlignBottom);
        LblCopyright->setText(QStringLiteral("Pokaz przykładowy projektu sldplay"));
        LblCopyright->adjustSize();
    }

    PbxAll = new TPaintBox(this);
    PbxAll->OnPaint = [this] { PbxAllPaint(); };

    ImgProjektor = new QLabel(this);
    ImgProjektor->setAttribute(Qt::WA_TranslucentBackground);
    ImgProjektor->setPixmap(QPixmap(QStringLiteral(":/app/pictures/projector.xpm")));
    ImgProjektor->resize(32, 32);
    ImgProjektor->hide();

    PnlAVI = new QWidget(this);
    FillWhite(PnlAVI);
    PnlAVI->hide();

    MediaPlayerAVI = new TMediaPlayer(this);
    MediaPlayerAVI->SetDisplay(PnlAVI);

    PnlButtons = new QWidget(this);
    PnlButtons->setAutoFillBackground(true);
    PnlButtons->resize(420, 27);

    BtnAutoMode = new QToolButton(PnlButtons);
    BtnAutoMode->setGeometry(81, 1, 75, 25);
    BtnAutoMode->setCheckable(true);
    BtnAutoMode->setAutoRaise(false);
    BtnAutoMode->setFocusPolicy(Qt::NoFocus);

    LblProgress = new QLabel(PnlButtons);
    LblProgress->setAlignment(Qt::AlignRight | Qt::AlignTop);
    LblProgress->move(0, 7);

    auto makeButton = [this](int left, int width, int tag, const char* glyph) {
        auto* b = new QPushButton(PnlButtons);
        b->setGeometry(left, 1, width, 25);
        b->setProperty(kTagProperty, tag);
        if (glyph)
            b->setIcon(QIcon(QString::fromLatin1(glyph)));
        b->setAutoDefault(true); // the focused button answers Enter as well as Space
        return b;
    };
    BtnWstecz = makeButton(158, 75, -1, ":/app/pictures/back.xpm");
    BtnDalej = makeButton(235, 75, 1, ":/app/pictures/next.xpm");
    BtnDalej->setLayoutDirection(Qt::RightToLeft); // glyph right of the caption
    BtnKoniec = makeButton(312, 75, 0, ":/app/pictures/end.xpm");
    BtnMinimize = makeButton(389, 27, 0, nullptr);
    setTabOrder(BtnDalej, BtnKoniec);
    setTabOrder(BtnKoniec, BtnMinimize);
    setTabOrder(BtnMinimize, BtnWstecz);

    EdtRTF = std::make_unique<TRichTextEngine>();

    TimerAuto = new QTimer(this);
    TimerAuto->setInterval(10000);
    TimerProjektorBlink = new QTimer(this);
    TimerProjektorBlink->setInterval(350);

    connect(BtnWstecz, &QPushButton::clicked, this,
            [this] { Guarded([this] { BtnWsteczDalejClick(BtnWstecz); }); });
    connect(BtnDalej, &QPushButton::clicked, this,
            [this] { Guarded([this] { BtnWsteczDalejClick(BtnDalej); }); });
    connect(BtnKoniec, &QPushButton::clicked, this, [this] { BtnKoniecClick(); });
    connect(BtnMinimize, &QPushButton::clicked, this, [this] { BtnMinimizeClick(); });
    connect(BtnAutoMode, &QToolButton::clicked, this, [this] { Guarded([this] { BtnAutoModeClick(); }); });
    connect(TimerAuto, &QTimer::timeout, this, [this] { Guarded([this] { TimerAutoTimer(); }); });
    connect(TimerProjektorBlink, &QTimer::timeout, this, [this] { TimerProjektorBlinkTimer(); });
    // The player reports from the event queue, never from inside a command.
    connect(MediaPlayerAVI, &TMediaPlayer::OnNotify, this, [this] { MediaPlayerAVINotify(); });

    // Key preview: the window's key handler sees every key first.
    qApp->installEventFilter(this);
    BtnDalej->setFocus();
    PlaceAnchoredControls();
}

void TFrmDemo::PlaceAnchoredControls()
{
    // PbxAll fills the client area; the buttons sit flush right, 2 pixels
    // above the bottom; the projector 6 from the right and 34 from the bottom.
    PbxAll->setGeometry(rect());
    PnlButtons->move(width() - PnlButtons->width(), height() - 2 - PnlButtons->height());
    ImgProjektor->move(width() - 6 - ImgProjektor->width(), height() - 34 - ImgProjektor->height());
}

void TFrmDemo::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    PlaceAnchoredControls();
}

int TFrmDemo::ScreenBitsPerPixel() const
{
    QScreen* s = PlayerScreen();
    return s ? s->depth() : 32;
}

int TFrmDemo::ScreenPixelsPerInch() const
{
    // Slides are composed in device pixels: a scaled screen has that many
    // more dots per inch.
    QScreen* s = PlayerScreen();
    if (!s)
        return 96;
    return int(std::lround(s->logicalDotsPerInch() * s->devicePixelRatio()));
}

// ---------------------------------------------------------------- start-up

void TFrmDemo::FormCreate()
{
    Clock().Randomize();
    BtnMinimize->setIcon(style()->standardIcon(QStyle::SP_TitleBarMinButton));

    // The Central European character set on the captioned controls selects
    // nothing in Unicode text; the captions come from the string table.
    BtnWstecz->setText(Caption(1));
    BtnDalej->setText(Caption(2));
    BtnKoniec->setText(Caption(3));
    BtnAutoMode->setText(Caption(4));

    FActivated = false;
    FBusy = false;
    FReady = true;

    QScreen* screen = PlayerScreen();
    const QSize logical = screen ? screen->geometry().size() : QSize();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize device(int(std::lround(logical.width() * ratio)),
                       int(std::lround(logical.height() * ratio)));
    if (device.width() < kMinScreenWidth || device.height() < kMinScreenHeight) {
        const TVarRec args[] = {TVarRec(std::int32_t(kMinScreenWidth)),
                                TVarRec(std::int32_t(kMinScreenHeight))};
        FailStartup(ToAnsi(WideFmtLoadStr(101, args)));
        return;
    }

    CoverScreen();
    ProcessMessages();

    FPayload = std::make_unique<TDemoPayload>();
    if (!FPayload->LoadPayload(FExecutablePath)) {
        FailStartup(DamagedFileText());
        return;
    }

    // A damaged common part or first slide is reported like a bad header:
    // message 100, and the player ends.
    try {
        FCommonFrame = FPayload->LoadPart(0);
        SortCommonPart();
        FSlideCount = std::int32_t(FPayload->FPartOffsets.size()) - 1;
        ShowSlide(0);
        FStartupDone = true;
    } catch (const std::exception&) {
        FailStartup(DamagedFileText());
    }
}

void TFrmDemo::CoverScreen()
{
    // Full screen by our own geometry: there may be no window manager.
    QScreen* screen = PlayerScreen();
    setGeometry(QRect(QPoint(0, 0), screen ? screen->geometry().size() : size()));
    // A hidden window gets its resize event only when shown; the anchored
    // controls follow the new size at once, as they always did.
    PlaceAnchoredControls();
}

void TFrmDemo::FailStartup(std::string Message)
{
    FReady = false;
    FErrorText = std::move(Message);
    // Behind the message the window covers the screen, white and empty
    // (a small screen is refused before the window is sized): no slide, no
    // clip that would start when the window is activated, no live buttons.
    CoverScreen();
    CloseMediaPlayer();
    FSlideFrame.reset();
    FVideoState = vsNone;
    FScreenBitmap = QImage();
    FWorkBitmap = QImage();
    FBusy = false;
    const std::initializer_list<QWidget*> controls{LblCopyright, ImgProjektor, PnlAVI, PnlButtons};
    for (QWidget* control : controls)
        control->hide();
    PbxAll->update();
}

void TFrmDemo::SortCommonPart()
{
    sld::SortCommonPart(*FCommonFrame, FFrameDefs, FBackground, [this](const std::string& title) {
        setWindowTitle(QString::fromStdString(title));
        SetApplicationTitle(windowTitle().toStdString());
    });
}

void TFrmDemo::FormActivate()
{
    FActivated = true;
    ProcessMessages();
    if (FVideoState == vsPlaying)
        StartVideo();
}

void TFrmDemo::FormDestroy()
{
    qApp->removeEventFilter(this);
    CloseMediaPlayer();
    FPayload.reset();
    FBackground.reset();
    FFrameDefs.clear();
    FScreenBitmap = QImage();
    FWorkBitmap = QImage();
    FSlideFrame.reset();
    FCommonFrame.reset();
}

bool TFrmDemo::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        const bool handled = QWidget::event(e);
        FormActivate();
        return handled;
    }
    return QWidget::event(e);
}

bool TFrmDemo::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Shortcut) {
        // Alt and a button's accelerator letter: the button's click, at
        // once (Qt's own answer presses it and clicks 100 ms later).
        for (QPushButton* b : {BtnWstecz, BtnDalej, BtnKoniec}) {
            if (watched == b) {
                b->click();
                return true;
            }
        }
        return false;
    }
    if (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyRelease) {
        // Every new key press is announced by one of these first.
        FKeySeen = nullptr;
        return false;
    }
    if (e->type() != QEvent::KeyPress || e == FKeySeen)
        return false;
    // A key press not taken by its receiver travels on to the receiver's
    // parents (through this filter again); the handler sees it once, at
    // its first receiver, and only for this window.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    FKeySeen = e;
    auto* ke = static_cast<QKeyEvent*>(e);
    std::uint16_t key = VirtualKeyOf(ke->key());
    if (key == 0)
        return false; // modifier-only presses and keys the player ignores
    Guarded([&] { FormKeyDown(key, ke->modifiers()); });
    FKeySeen = e;  // keys handled inside the handler's own event runs had their turn
    if (key == 0)
        return true;
    // Not taken by the key handler: a letter may be a button's accelerator.
    if (!(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z)
        return ClickAcceleratorButton(ke->key());
    return false;
}

// ------------------------------------------------------------ slide change

TComposition TFrmDemo::Composition()
{
    return TComposition{FWorkBitmap, FFrameDefs, ScreenPixelsPerInch(), FWorkFont,
                        [this](TDemoAVI& item, const TPixelRect& r) { OpenClip(item, r); },
                        EdtRTF.get(), &FSlideBudget};
}

void TFrmDemo::EnsureBitmaps()
{
    sld::EnsureBitmaps(FScreenBitmap, FWorkBitmap, PbxAll->DeviceSize(),
                       ScreenPixelFormat(ScreenBitsPerPixel()));
}

void TFrmDemo::PaintBackground()
{
    sld::PaintBackground(FWorkBitmap, FBackground ? FBackground->FGraphic.get() : nullptr,
                         ScreenBitsPerPixel(), FSlideBudget);
}

void TFrmDemo::PaintFrame(const TDemoFrame* Frame)
{
    if (!Frame)
        return;
    TComposition c = Composition();
    sld::PaintFrame(c, *Frame);
}

void TFrmDemo::ShowSlide(std::int32_t Index)
{
    // A held key repeats faster than a transition ends, and every repeat
    // cuts the running one short and asks for a slide. One slide change may
    // run inside another's event run, so that the new slide follows at once;
    // a request made inside that one does not nest deeper, or a held key
    // would take the stack with it. It waits as the pending request, a later
    // one replacing it, and the inner change goes on with it as soon as the
    // event run it came from is over. The running transition ends after its
    // step, as a nested change's own transition would have ended it.
    if (FSlideChanges >= kMaxSlideChanges) {
        FPendingSlide = Index;
        FTransitionDone = true;
        return;
    }
    struct TCount {
        int& N;
        ~TCount() { --N; }
    } count{++FSlideChanges};
    std::optional<std::int32_t> next = Index;
    while (next) {
        ChangeSlide(*next);
        next = std::exchange(FPendingSlide, std::nullopt);
    }
}

void TFrmDemo::ChangeSlide(std::int32_t Index)
{
    FSlideIndex = Index;
    FVideoState = vsNone;

    LblCopyright->move(width() - LblCopyright->width() - 5,
                       height() - LblCopyright->height() - 10);
    LblCopyright->show();

    EnsureBitmaps();
    FSlideBudget = TDrawBudget(TDrawLimits(), &FPictureCache);
    CloseMediaPlayer();
    FSlideFrame.reset();
    FBusy = true;
    bool commonPainted = false;
    try {
        // The background is the slide's first drawing, within its budget.
        PaintBackground();
        FSlideFrame = FPayload->LoadPart(FSlideIndex + 1);
        PaintFrame(FCommonFrame.get());
        commonPainted = true;
        PaintFrame(FSlideFrame.get());
    } catch (const std::exception& e) {
        qCWarning(lcSldplay, "Slide %d cannot be shown: %s", int(FSlideIndex + 1), e.what());
        if (!FStartupDone)
            throw;  // FormCreate reports it, and the player ends
        RecoverFromDamagedSlide(commonPainted);
        return;
    }

    const bool hasClip = FVideoState == vsWaiting || FVideoState == vsPlaying ||
                         FVideoState == vsFinished;
    if (!hasClip)
        PnlAVI->hide();
    UpdateButtons();
    FBusy = false;

    // The blinking of the previous slide's waiting clip stops before the
    // transition: its events run between the steps, and a tick there would
    // show the projector again over a slide without a clip.
    TimerProjektorBlink->stop();
    if (hasClip) {
        InvalidateWindow();
    } else {
        ShowPlaybackIndicator(false);
        PlayTransition();
    }
    // A slide asked for during the transition follows at once, and finishes
    // the change for itself.
    if (FPendingSlide)
        return;

    CopyWorkToScreen();

    if (FActivated) {
        if (FVideoState == vsWaiting) {
            PrepareWaitingClip();
        } else if (FVideoState == vsPlaying) {
            StartVideo();
        }
    }

    SetProgressText();
}

void TFrmDemo::SetProgressText()
{
    const TVarRec args[] = {TVarRec(std::int32_t(FSlideIndex + 1)), TVarRec(std::int32_t(FSlideCount))};
    LblProgress->setText(QString::fromStdString(ToAnsi(WideFmtLoadStr(11, args))));
    LblProgress->adjustSize();
    // Right-aligned: its right edge stays at x = 76 in the button panel.
    LblProgress->move(76 - LblProgress->width(), 7);
}

void TFrmDemo::RecoverFromDamagedSlide(bool CommonPainted)
{
    // The slide change ends as if the slide had been shown, so that Back,
    // Next and the auto timer's wrap keep working: what could be composed
    // (the background, the common items, and the slide's items before the
    // one that failed) is on show, and the progress line names the slide
    // that was tried. The state is whole before the message's modal loop
    // runs, since timers and repaints are handled inside it.
    CloseMediaPlayer();
    FSlideFrame.reset();
    FVideoState = vsNone;
    PnlAVI->hide();
    if (!CommonPainted) {
        try {
            PaintFrame(FCommonFrame.get());
        } catch (const std::exception&) {
            // The common items drew on the first slide; whatever they left
            // on the bitmap before failing now is shown as it is.
        }
    }
    UpdateButtons();
    FBusy = false;
    ShowPlaybackIndicator(false);
    TimerProjektorBlink->stop();
    CopyWorkToScreen();
    // Shown whole at once: a transition this change interrupted (Ctrl+F5
    // inside one of its steps) ends without drawing again.
    FTransitionDone = true;
    PbxAll->DrawImage(QPoint(0, 0), FScreenBitmap);
    SetProgressText();
    ReportDamagedFile();
}

void TFrmDemo::CopyWorkToScreen()
{
    if (FScreenBitmap.isNull() || FWorkBitmap.isNull())
        return;
    QPainter p(&FScreenBitmap);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, FWorkBitmap);
}

void TFrmDemo::ReportDamagedFile()
{
    ShowMessageDialog(DamagedFileText(), dkError, {dbOK}, 0);
    RegainKeyboard();
}

void TFrmDemo::RegainKeyboard()
{
    // When a modal dialog closes, a window manager hands the keyboard back
    // to the player; on a bare X server (a kiosk, Xvfb) nobody does, and
    // the keys would go nowhere. Ask for it as the window manager would.
    if (isVisible())
        activateWindow();
}

void TFrmDemo::InvalidateWindow()
{
    // The window and every control on it repaint later; the paint box then
    // shows FScreenBitmap.
    update();
    PbxAll->update();
}

void TFrmDemo::PbxAllPaint()
{
    if (!FScreenBitmap.isNull())
        PbxAll->DrawImage(QPoint(0, 0), FScreenBitmap);
}

void TFrmDemo::PlayTransition()
{
    // The first slide is composed in FormCreate, before the window is on
    // screen: a transition there would pace 101 steps (at least 0.4 s) that
    // nobody can see, while the wait form holds the user back. The slide
    // shows whole when the window appears, from FScreenBitmap; the pending
    // messages still run once, so the wait form keeps painting.
    if (!isVisible()) {
        FTransitionDone = true;
        ProcessMessages();
        return;
    }
    TTransition t{FWorkBitmap, *PbxAll, FTransitionDone, PbxAll->CanvasLock(),
                  [] { ProcessMessages(); }};
    sld::PlayTransition(t);
}

void TFrmDemo::FinishTransition()
{
    if (FTransitionDone)
        return;
    FTransitionDone = true;
    if (!FWorkBitmap.isNull())
        PbxAll->DrawImage(QPoint(0, 0), FWorkBitmap);
}

void TFrmDemo::UpdateButtons()
{
    if (BtnAutoMode->isChecked()) {
        BtnKoniec->setFocus();
        return;
    }
    BtnWstecz->setEnabled(FSlideIndex > 0);
    BtnDalej->setEnabled(FSlideIndex < FSlideCount - 1 || FVideoState == vsWaiting);
    if (FActivated) {
        if (BtnDalej->isEnabled())
            BtnDalej->setFocus();
        else
            BtnKoniec->setFocus();
    }
}

void TFrmDemo::ShowPlaybackIndicator(bool Value)
{
    ImgProjektor->setVisible(Value);
    const QCursor cursor(Value ? Qt::BusyCursor : Qt::ArrowCursor);
    setCursor(cursor);
    for (QWidget* w : std::initializer_list<QWidget*>{PnlAVI, BtnAutoMode, BtnWstecz, BtnDalej,
                                                      BtnKoniec, BtnMinimize})
        w->setCursor(cursor);
}

// --------------------------------------------- clips (with clip playback)

void TFrmDemo::CloseMediaPlayer()
{
    // The media player's errors never reach the user.
    try {
        MediaPlayerAVI->Close();
    } catch (const std::exception&) {
    }
}

void TFrmDemo::OpenClip(TDemoAVI& Item, const TPixelRect& R)
{
    FVideoState = (Item.FFlags & dfAutoPlay) ? vsPlaying : vsWaiting;
    MediaPlayerAVI->SetDisplay(nullptr);
    MediaPlayerAVI->SetFileName(Item.FFileName);
    try {
        MediaPlayerAVI->Open();
    } catch (const std::exception& e) {
        // A clip that cannot be opened (or shows no opening picture) leaves
        // a panel of no size on the anchor point and counts as finished, so
        // Next and the auto-mode timer move on instead of waiting on it.
        CloseMediaPlayer();
        ClipFailed(e);
    }
    MediaPlayerAVI->SetDisplay(PnlAVI);
    try {
        PlaceClipPanel(Item, R);
    } catch (const std::exception&) {
        // The panel keeps whatever size and place it had.
    }
    PnlAVI->show();
}

void TFrmDemo::PlaceClipPanel(const TDemoAVI& Item, const TPixelRect& R)
{
    // R is in the work bitmap's pixels, which are device pixels; the panel
    // lives in the window's logical coordinates and shows the clip at its
    // natural size in them, as every control is shown on a scaled screen.
    const TDisplayRect dr = MediaPlayerAVI->DisplayRect();
    const TClipPanel panel = PlaceClipControl(R, Item.FFlags, dr.Left, dr.Top, dr.Right, dr.Bottom,
                                              devicePixelRatioF());
    PnlAVI->setGeometry(panel.Left, panel.Top, panel.Width, panel.Height);
}

void TFrmDemo::PrepareWaitingClip()
{
    // The opening picture: forward by the player's step and back again.
    // Any failure (a clip that did not open) ends this quietly, so the
    // projector does not blink.
    try {
        ProcessMessages();
        // A Next handled just now may have started the clip, or another
        // slide may be on show or on its way; stepping would break off that
        // playback, or be wasted.
        if (FVideoState != vsWaiting || FPendingSlide)
            return;
        MediaPlayerAVI->Step();
        MediaPlayerAVI->Back();
        TimerProjektorBlink->start();
    } catch (const std::exception&) {
    }
}

void TFrmDemo::StartVideo()
{
    try {
        TimerProjektorBlink->stop();
        UpdateButtons();
        MediaPlayerAVI->SetNotify(true);
        MediaPlayerAVI->Play();
        ShowPlaybackIndicator(true);
    } catch (const std::exception& e) {
        // A clip that did not start never reports an end: counted as
        // finished, it does not hold its slide in auto mode for good.
        ClipFailed(e);
    }
}

void TFrmDemo::ClipFailed(const std::exception& Error)
{
    qCInfo(lcClip) << "the clip of slide" << FSlideIndex + 1 << "cannot be played:" << Error.what();
    // As if its end had been reported.
    ShowPlaybackIndicator(false);
    FVideoState = vsFinished;
}

void TFrmDemo::MediaPlayerAVINotify()
{
    // Whatever clip is open when the notice is handled decides; with none
    // open the mode is "not ready".
    const TMPModes mode = MediaPlayerAVI->Mode();
    if (mode == mpNotReady || mode == mpStopped || mode == mpPaused) {
        ShowPlaybackIndicator(false);
        FVideoState = vsFinished;
    }
}

// ------------------------------------------------------------- handlers

void TFrmDemo::Guarded(const std::function<void()>& Handler)
{
    // An exception must not unwind through the toolkit's event loop.
    // ShowSlide recovers from a damaged slide itself; anything else that
    // still escapes a handler is reported like a damaged file.
    try {
        Handler();
    } catch (const std::exception&) {
        ReportDamagedFile();
    }
}

void TFrmDemo::BtnWsteczDalejClick(QPushButton* Sender)
{
    FinishTransition();
    if (FBusy)
        return;
    const int tag = Sender->property(kTagProperty).toInt();
    if (tag > 0 && FVideoState == vsWaiting) {
        FVideoState = vsPlaying;
        StartVideo();
        return;
    }
    ShowSlide(FSlideIndex + tag);
}

void TFrmDemo::BtnKoniecClick()
{
    // A close request through the window's own queue, as WM_CLOSE was posted.
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TFrmDemo::BtnMinimizeClick()
{
    showMinimized();
    if (BtnDalej->isEnabled())
        BtnDalej->setFocus();
}

void TFrmDemo::FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift)
{
    switch (Key) {
    case VK_BACK:
        if (BtnWstecz->isEnabled())
            BtnWstecz->click();
        Key = 0;  // consumed whether or not there was a slide to go back to
        break;
    case VK_END:
        FinishTransition();
        ShowSlide(FSlideCount - 1);
        break;
    case VK_HOME:
        FinishTransition();
        ShowSlide(0);
        break;
    case VK_F5:
        // Only Ctrl is looked at; the command neither cuts a transition
        // short nor minds FBusy.
        if (Shift & Qt::ControlModifier)
            GoToSlide();
        break;
    default:
        break;
    }
}

void TFrmDemo::GoToSlide()
{
    double value = FSlideCount;
    const bool confirmed = InputNumber("", "", value, 0, 1, 1, FSlideCount);
    RegainKeyboard();
    if (!confirmed)
        return;
    ShowSlide(SlideNumberToIndex(value, FSlideCount));
}

bool TFrmDemo::ClickAcceleratorButton(int Key)
{
    // A push button takes its accelerator letter without Alt as well, when
    // the focused control has no use for characters (buttons have none).
    for (QPushButton* b : {BtnWstecz, BtnDalej, BtnKoniec}) {
        if (!b->isVisible() || !b->isEnabled())
            continue;
        const QKeySequence mnemonic = QKeySequence::mnemonic(b->text());
        if (!mnemonic.isEmpty() && (mnemonic[0].key() == Key)) {
            b->click();
            return true;
        }
    }
    return false;
}

void TFrmDemo::BtnAutoModeClick()
{
    // Runs after the toggle has changed.
    const bool up = !BtnAutoMode->isChecked();
    BtnWstecz->setEnabled(up && FSlideIndex > 0);
    BtnDalej->setEnabled(up && FSlideIndex < FSlideCount - 1);  // a waiting clip aside
    if (!up && !TimerAuto->isActive())
        TimerAuto->start();  // first tick 10 s after switching on
    else if (up)
        TimerAuto->stop();
    if (BtnDalej->isEnabled())
        BtnDalej->setFocus();
}

void TFrmDemo::TimerAutoTimer()
{
    if (FVideoState == vsPlaying)
        return;  // a playing clip holds the slide
    if (FSlideIndex < FSlideCount - 1) {
        // Next's handler with Next as the sender, although the button is
        // disabled in auto mode: a waiting clip is started instead.
        BtnWsteczDalejClick(BtnDalej);
    } else if (!FBusy) {
        FBusy = true;
        ShowSlide(0);
        FBusy = false;
    }
}

void TFrmDemo::TimerProjektorBlinkTimer()
{
    ImgProjektor->setVisible(!ImgProjektor->isVisible());
}

} // namespace sld
