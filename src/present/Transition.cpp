#include "present/Transition.h"

#include "platform/system/Clock.h"

#include <cstdint>

namespace sld {

void TCanvasLock::Lock()
{
    FMutex.lock();
    ++FDepth;
}

void TCanvasLock::Unlock()
{
    --FDepth;
    FMutex.unlock();
}

QRect TransitionRect(int Pattern, int Step, QSize Size)
{
    const int w = Size.width();
    const int h = Size.height();
    const int sx = w / 200;
    const int sy = h / 200;
    const int cx = w / 2;
    const int cy = h / 2;
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    switch (Pattern) {
    case 0:
        left = cx - Step * sx;
        top = cy - Step * sy;
        right = cx + Step * sx;
        bottom = cy + Step * sy;
        break;
    case 1:
        left = 2 * Step * sx;
        right = (2 * Step + 2) * sx;
        bottom = h;
        break;
    case 2:
        top = 2 * Step * sy;
        right = w;
        bottom = (2 * Step + 2) * sy;
        break;
    default:
        return QRect();
    }
    if (right <= left || bottom <= top)
        return QRect();
    return QRect(left, top, right - left, bottom - top);
}

void TransitionStep(TTransition& T, const QRect& R)
{
    IClock& clock = Clock();
    const std::uint32_t t0 = clock.TickCount();
    // The last bands of a paint box whose size is not a multiple of 200 can
    // reach past its edge; only what lies on the bitmap is copied.
    const QRect copy = R.intersected(T.WorkBitmap.rect());
    if (!copy.isEmpty())
        T.PaintBox.DrawImage(copy.topLeft(), T.WorkBitmap, copy);
    // Unsigned difference, so a tick count that wraps during the copy still
    // gives the time the copy took.
    const std::uint32_t spent = clock.TickCount() - t0;
    clock.Sleep(spent < kTransitionStepMs ? kTransitionStepMs - spent : 0);
    if (T.ProcessMessages)
        T.ProcessMessages();
}

namespace {

// Marks the transition as ended however PlayTransition is left, so that a
// later FinishTransition does not take an aborted one for a running one.
struct TDoneOnExit {
    bool& Done;
    ~TDoneOnExit() { Done = true; }
};

} // namespace

void PlayTransition(TTransition& T)
{
    T.TransitionDone = false;
    TDoneOnExit done{T.TransitionDone};
    {
        TCanvasLockGuard lock(T.CanvasLock);
        const QSize size = T.PaintBox.DeviceSize();
        const int pattern = Clock().Random(kTransitionPatterns);
        for (int i = 0; i < kTransitionSteps; ++i) {
            TransitionStep(T, TransitionRect(pattern, i, size));
            if (T.TransitionDone)
                break;
        }
        // Cut short: FinishTransition has drawn the whole slide already.
        if (!T.TransitionDone && !T.WorkBitmap.isNull())
            T.PaintBox.DrawImage(QPoint(0, 0), T.WorkBitmap, T.WorkBitmap.rect());
    }
}

} // namespace sld
