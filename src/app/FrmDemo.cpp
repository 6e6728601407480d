#include "app/FrmDemo.h"

#include "app/Application.h"
#include "app/PaintBox.h"
#include "dialogs/MessageForm.h"
#include "platform/codepage/CodePage.h"
#include "platform/log/Log.h"
#include "platform/system/Clock.h"
#include "platform/window/FullScreen.h"
#include "platform/window/ShowScreen.h"
#include "present/ClipPlacement.h"
#include "present/CommonPart.h"
#include "present/SlideBitmaps.h"
#include "present/Transition.h"
#include "text/ResourceStrings.h"
#include "text/WideFormat.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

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
    return ShowScreen();
}

// The client size of the --window preview: the reference screen.
constexpr QSize PreviewClientSize(1024, 768);

} // namespace

TFrmDemo::TFrmDemo(std::string ExecutablePath) : TFrmDemo(ShowOptions(ExecutablePath)) {}

TFrmDemo::TFrmDemo(TStartupOptions Start)
    // Borderless and covering the screen (FormCreate), but not kept above
    // other windows: its dialogs must come up above it. A preview is an
    // ordinary window with a title bar.
    : QWidget(nullptr, Start.Windowed ? Qt::WindowFlags(Qt::Window) : Qt::Window | Qt::FramelessWindowHint),
      FStart(std::move(Start))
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

    PnlBlank = new QWidget(this);
    PnlBlank->setAutoFillBackground(true);
    {
        QPalette bp = PnlBlank->palette();
        bp.setColor(QPalette::Window, Qt::black);
        PnlBlank->setPalette(bp);
    }
    PnlBlank->hide();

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
    PnlBlank->setGeometry(rect());
    PnlButtons->move(width() - PnlButtons->width(), height() - 2 - PnlButtons->height());
    ImgProjektor->move(width() - 6 - ImgProjektor->width(), height() - 34 - ImgProjektor->height());
}

bool TFrmDemo::Blanked() const
{
    return !PnlBlank->isHidden();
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
    if (!FPayload->LoadPayload(FStart.File)) {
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
    QScreen* screen = PlayerScreen();
    if (FStart.Windowed) {
        // The window manager places the preview; without one it stands at
        // the monitor's top left.
        if (screen) {
            setScreen(screen);
            move(screen->geometry().topLeft());
        }
        resize(PreviewClientSize);
    } else {
        // The show's monitor by our own geometry, as there may be no window
        // manager, and full screen for a window manager.
        CoverMonitor(this, screen);
    }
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
