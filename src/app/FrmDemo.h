#pragma once
// The full-screen player window: its controls, the run-time state of the
// whole show, start-up (FormCreate), and the slide change (ShowSlide) with
// its drawing steps. The composition itself lives in src/present and works on
// the fields this window hands it.
//
// Controls and fields carry the names the window has always had, so the
// navigation, the transition and the clip handling slot in as methods of
// this class: the handlers are named methods wired to their controls here.

#include "app/StartupOptions.h"
#include "demo/DemoFrame.h"
#include "demo/DemoGraphic.h"
#include "demo/Payload.h"
#include "platform/media/MediaPlayer.h"
#include "platform/picture/PictureCache.h"
#include "present/Canvas.h"
#include "present/Composition.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace sld {

class TPaintBox;

// The current slide's clip state.
enum TVideoState : std::int32_t {
    vsNone = 0,      // the slide has no clip
    vsWaiting = 1,   // the clip is loaded and waits for Next
    vsPlaying = 2,   // the clip plays, or starts once the window is active
    vsFinished = 3,  // the clip has stopped or ended
};

class TFrmDemo : public QWidget {
    Q_OBJECT
public:
    // The window of the presentation carried by the executable at
    // ExecutablePath (the player passes its own). FormCreate runs here.
    explicit TFrmDemo(std::string ExecutablePath);
    // The window of what the start-up options ask to play, in a window of
    // its own (--window) or covering the screen they pick.
    explicit TFrmDemo(TStartupOptions Start);
    ~TFrmDemo() override;

    bool Ready() const { return FReady; }
    const std::string& ErrorText() const { return FErrorText; }
    int SlideIndex() const { return FSlideIndex; }
    int SlideCount() const { return FSlideCount; }
    std::int32_t VideoState() const { return FVideoState; }
    bool Activated() const { return FActivated; }
    const QImage& ScreenBitmap() const { return FScreenBitmap; }
    const TFrameDefList& FrameDefs() const { return FFrameDefs; }
    const TDemoBitmap* Background() const { return FBackground.get(); }
    const TDemoFrame* CommonFrame() const { return FCommonFrame.get(); }
    bool Blanked() const;

    // Shows slide Index (0 <= Index < FSlideCount; the callers keep it so).
    void ShowSlide(std::int32_t Index);

    // Controls, in the window's order (the later of the plain controls lie
    // above the earlier ones; panels and buttons lie above all of them).
    QLabel* LblCopyright = nullptr;
    TPaintBox* PbxAll = nullptr;
    QLabel* ImgProjektor = nullptr;
    QWidget* PnlAVI = nullptr;
    // The clip player: never visible itself, it shows the clip in PnlAVI.
    TMediaPlayer* MediaPlayerAVI = nullptr;
    QWidget* PnlButtons = nullptr;
    QToolButton* BtnAutoMode = nullptr;
    QLabel* LblProgress = nullptr;
    QPushButton* BtnWstecz = nullptr;
    QPushButton* BtnDalej = nullptr;
    QPushButton* BtnKoniec = nullptr;
    QPushButton* BtnMinimize = nullptr;
    std::unique_ptr<TRichTextEngine> EdtRTF;  // hidden: lays out and draws rich text
    QTimer* TimerAuto = nullptr;
    QTimer* TimerProjektorBlink = nullptr;
    // Black over the whole window while the screen is blanked (B or the
    // full stop); above every other control.
    QWidget* PnlBlank = nullptr;

    // The design size the bottom-right anchored controls keep their distances to.
    static constexpr int DesignClientWidth = 550;
    static constexpr int DesignClientHeight = 378;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Start-up, activation and destruction.
    void FormCreate();
    void FormActivate();
    void FormDestroy();
    void SortCommonPart();
    // Covers the show's monitor (ShowScreen), full screen; with --window,
    // gives the window the preview size on that monitor instead.
    void CoverScreen();
    // Start-up has failed with Message (ANSI code page): the window is left
    // empty and white for the message to stand over.
    void FailStartup(std::string Message);

    // The slide change and its drawing steps.
    void ChangeSlide(std::int32_t Index);
    void EnsureBitmaps();
    void PaintBackground();
    void PaintFrame(const TDemoFrame* Frame);
    void PbxAllPaint();
    void InvalidateWindow();
    void SetProgressText();
    void UpdateButtons();
    void PlayTransition();
    void FinishTransition();
    void StartVideo();
    void ShowPlaybackIndicator(bool Value);
    void CloseMediaPlayer();
    void OpenClip(TDemoAVI& Item, const TPixelRect& R);
    void PlaceClipPanel(const TDemoAVI& Item, const TPixelRect& R);
    void MediaPlayerAVINotify();
    // A clip that cannot be opened or played counts as finished.
    void ClipFailed(const std::exception& Error);
    void PrepareWaitingClip();

    // Handlers of the controls and keys.
    // Repeated: the key is held and this press is one of its repeats.
    void FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers Shift, bool Repeated);
    // The key commands that are not a control's own handler.
    void ClickBack();
    void ClickNext();
    void ShowFirstSlide();
    void ShowLastSlide();
    // Covers the window with black, or lifts the black again.
    void ToggleBlank();
    void BtnWsteczDalejClick(QPushButton* Sender);
    void BtnKoniecClick();
    void BtnMinimizeClick();
    void BtnAutoModeClick();
    void TimerAutoTimer();
    void TimerProjektorBlinkTimer();
    // Gives the keyboard back to the window after a modal dialog.
    void RegainKeyboard();
    // Ctrl+F5: asks for a slide number and shows that slide.
    void GoToSlide();
    // The composed slide becomes the one the window shows.
    void CopyWorkToScreen();
    // Tells the user the presentation is damaged (message 100).
    void ReportDamagedFile();
    // After a slide part failed to decode or to paint: the state of a shown
    // slide (see ShowSlide).
    void RecoverFromDamagedSlide(bool CommonPainted);
    // A letter typed without Alt clicks the button it is the accelerator of.
    bool ClickAcceleratorButton(int Key);

    // Runs a handler of the event loop; an error is reported, not thrown on.
    void Guarded(const std::function<void()>& Handler);
    // The tests reach the handlers and flags as the toolkit's dispatch does.
    friend struct TFrmDemoProbe;
    void CreateControls();
    void PlaceAnchoredControls();
    TComposition Composition();
    int ScreenBitsPerPixel() const;
    int ScreenPixelsPerInch() const;

    // Private fields, in the window's order; all zero, false or null at first.
    TFrameDefList FFrameDefs;
    bool FActivated = false;
    std::unique_ptr<TDemoPayload> FPayload;
    std::unique_ptr<TDemoBitmap> FBackground;
    QImage FWorkBitmap;
    QImage FScreenBitmap;
    std::unique_ptr<TDemoFrame> FSlideFrame;
    std::int32_t FSlideIndex = 0;
    std::int32_t FSlideCount = 0;
    bool FBusy = false;
    std::unique_ptr<TDemoFrame> FCommonFrame;
    std::int32_t FVideoState = vsNone;
    bool FTransitionDone = false;
    bool FReady = false;
    std::string FErrorText;  // ANSI code page
    // FormCreate has shown the first slide: from then on a damaged slide is
    // recovered from in ShowSlide (before, it ends the player).
    bool FStartupDone = false;
    // The key press the key handler has had, while it travels on to the
    // parents of its first receiver.
    const QEvent* FKeySeen = nullptr;
    // The slide changes in progress: a second may run inside the first one's
    // event runs, and a request made inside the second waits as the pending
    // one until the second can take it on (see ShowSlide).
    int FSlideChanges = 0;
    std::optional<std::int32_t> FPendingSlide;

    // The work bitmap's canvas font, which carries over between items.
    TCanvasFont FWorkFont;
    // What to play and where (see StartupOptions.h).
    TStartupOptions FStart;
    // Tiles kept drawn from slide to slide (the background's, the common
    // part's tiled items), within the cache's cap.
    TPictureCache FPictureCache;
    // What composing the slide being changed to may still cost; new for
    // every slide change, shared by the background and both frames.
    TDrawBudget FSlideBudget;
};

} // namespace sld
