#pragma once
// The media player the player window plays its slides' clips with: one clip
// file at a time, opened with FFmpeg, its pictures painted at natural size
// into a display widget and its sound played through Qt Multimedia.
//
// Commands run on the UI thread. Play returns at once; the pictures are
// decoded on a worker thread and arrive as events. With Notify set, the next
// command reports its end by OnNotify, always delivered from the UI thread's
// event queue (never from inside the command or from the worker): for Play
// that is the end of playback, or its break by Close, Step, Back or another
// Play. A notice still queued when another clip is opened is dropped, as it
// would otherwise read as the end of the new clip. Errors are raised as
// MediaError.

#include "platform/media/MediaError.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

namespace sld {

namespace media {
class TAudioOutput;
class TClipDecoder;
class TPlaybackClock;
class TPlaybackWorker;
class TVideoSurface;
} // namespace media

enum TMPModes {
    mpNotReady = 0,
    mpStopped = 1,
    mpPlaying = 2,
    mpRecording = 3,
    mpSeeking = 4,
    mpPaused = 5,
    mpOpen = 6,
};

// The video's destination rectangle in its display widget; Right and Bottom
// hold the width and height, as the window expects.
struct TDisplayRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

class TMediaPlayer : public QObject {
    Q_OBJECT
public:
    explicit TMediaPlayer(QObject* parent = nullptr);
    ~TMediaPlayer() override;

    // Stops playback and waits for the worker, then releases the file, so it
    // can be deleted right after. Nothing when no clip is open.
    void Close();

    void SetFileName(const std::string& fileName);   // UTF-8 path
    const std::string& FileName() const { return m_fileName; }

    // nullptr or the widget the video is shown in, at (0, 0).
    void SetDisplay(QWidget* display);
    QWidget* Display() const { return m_display; }

    // Opens FileName (closing any open clip first); raises MediaError when
    // it is no clip that can be played: it cannot be read, or no opening
    // picture decodes. Shows nothing yet.
    void Open();

    // (0, 0, natural width, natural height) of the open clip; all 0 when none.
    TDisplayRect DisplayRect() const;

    // Forward and back by a tenth of the clip's length, waiting for each;
    // the display then shows the picture at the new position.
    void Step();
    void Back();

    // The next command reports its end through OnNotify.
    void SetNotify(bool notify) { m_notify = notify; }
    bool Notify() const { return m_notify; }

    // Starts playback from the current position and returns at once.
    void Play();

    TMPModes Mode() const;

signals:
    void OnNotify();

protected:
    void customEvent(QEvent* event) override;

private:
    void RequireOpen() const;
    bool TakeNotify();
    void PostNotify();
    // Ends the running playback where it has got to; true when it was to
    // report its end.
    bool EndWorker();
    // Ends the running playback, if any; its end notice is posted.
    void StopPlayback();
    void ShowFrame(const QImage& image);
    void MakeSurface();
    void DropSurface();
    void Move(int direction);

    std::string m_fileName;
    QPointer<QWidget> m_display;
    QPointer<media::TVideoSurface> m_surface;
    std::unique_ptr<media::TClipDecoder> m_decoder;
    std::unique_ptr<media::TAudioOutput> m_audio;
    std::shared_ptr<media::TPlaybackClock> m_clock;
    std::unique_ptr<media::TPlaybackWorker> m_worker;
    QImage m_current;                 // the picture shown
    QImage m_opening;                 // the picture at position 0, decoded by Open
    std::int64_t m_positionUs = 0;
    std::uint64_t m_session = 0;      // events of an earlier playback are ignored
    std::uint64_t m_clip = 0;         // count of opens; notices carry it
    TMPModes m_mode = mpNotReady;
    bool m_notify = false;
    bool m_playNotify = false;        // the running playback reports its end
};

} // namespace sld
