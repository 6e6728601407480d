#pragma once
// Revealing a freshly composed slide: the work bitmap is copied into the
// paint box piece by piece, in 101 paced steps, with one of three patterns.
// Between the steps the pending events run, so a click or key can cut the
// transition short (by setting the done flag and drawing the whole slide)
// and may even start a whole new slide change, with its own transition,
// inside one step. The player window hands its fields to it.

#include "present/PaintTarget.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <mutex>

namespace sld {

constexpr int kTransitionSteps = 101;
constexpr int kTransitionPatterns = 3;
constexpr unsigned kTransitionStepMs = 4;  // least duration of one step, copy included

// The paint box canvas's lock. It is counted per thread: a transition that
// starts inside a step of another one on the same thread takes it again
// without blocking; another thread would wait.
class TCanvasLock {
public:
    void Lock();
    void Unlock();
    // How often the lock is held now (0: free).
    int Depth() const { return FDepth; }

private:
    std::recursive_mutex FMutex;
    int FDepth = 0;
};

// Holds a canvas lock for the lifetime of the guard, also when an error
// leaves the scope.
class TCanvasLockGuard {
public:
    explicit TCanvasLockGuard(TCanvasLock& Lock) : FLock(Lock) { FLock.Lock(); }
    ~TCanvasLockGuard() { FLock.Unlock(); }
    TCanvasLockGuard(const TCanvasLockGuard&) = delete;
    TCanvasLockGuard& operator=(const TCanvasLockGuard&) = delete;

private:
    TCanvasLock& FLock;
};

// What a transition works on. The references are the window's own fields:
// a slide change nested inside a step recomposes the very bitmap and sets
// the very flag the running transition looks at.
struct TTransition {
    const QImage& WorkBitmap;         // the finished slide, of the paint box's size
    TPaintTarget& PaintBox;           // where the slide is revealed
    bool& TransitionDone;             // false while a transition runs
    TCanvasLock& CanvasLock;          // the paint box canvas's lock
    std::function<void()> ProcessMessages;  // lets the pending events run; may be empty
};

// Step Step's rectangle of Pattern (0 box from the centre, 1 band moving
// right, 2 band moving down) on a paint box of Size; empty when the paint
// box is too small for the pattern's step (under 200 pixels).
QRect TransitionRect(int Pattern, int Step, QSize Size);

// One step: copies rectangle R of the work bitmap to the same rectangle of
// the paint box at once, sleeps what is left of 4 ms by the tick count,
// then lets the pending events run.
void TransitionStep(TTransition& T, const QRect& R);

// The whole transition with a pattern picked by Clock().Random(3). Ends
// after the 101st step with a full draw of the work bitmap (which also fills
// the rim the division by 200 leaves), or after the step during which the
// done flag was set, without drawing again. The done flag is true
// afterwards, and the canvas lock is released, also when an error leaves.
void PlayTransition(TTransition& T);

} // namespace sld
