#pragma once
// What drawing one slide may cost, counted over the whole slide rather than
// per picture: a show of many small items that each stay inside the limits
// of one picture must not add up to gigabytes or minutes. One budget is
// made for a slide's composition and handed down to every picture, metafile
// and rich-text item drawn on it; each charges its work before doing it.
// When a charge goes past a limit the drawing stops there with a
// TBudgetError: what was drawn stays, and the slide is reported as the
// player reports a damaged item.

#include "platform/picture/Graphic.h"

#include <cstdint>
#include <string>

namespace sld {

// Raised when a slide's drawing would go past its budget.
class TBudgetError : public PictureError {
public:
    using PictureError::PictureError;
};

// The figures, each with why. This machine decodes a plain picture at
// about 400 million pixels a second and area-averages at 150 to 300
// million; metafile records cost 0.1 to 2 microseconds each beside the
// pixels they paint. The limits keep any slide under about one second of
// that work, half the two seconds a slide change may take.
struct TDrawLimits {
    // Pixels decoded from pictures over one slide: 96 million, three of the
    // largest pictures a bitmap may be (32 million pixels) and about 120
    // screens of 1024 x 768; no real slide decodes a tenth of it.
    static constexpr std::uint64_t kDecodedPixels = 96ull << 20;
    // Decoded bytes held at once: 16 MiB. The player itself takes about
    // 60 MB beside its payload, parts and screen bitmaps; with this and the
    // picture cache's cap its peak stays within 80 MB more than those. A
    // picture larger than this when decoded is drawn from its rows,
    // averaged down as it is read, or (run-length and bit-field files,
    // decoded whole) refused.
    static constexpr std::uint64_t kHeldBytes = 16ull << 20;
    // Pixels a metafile paints or converts over one slide: 256 million,
    // more than 300 screens; a blit converts 2 to 4 ns a pixel.
    static constexpr std::uint64_t kPaintedPixels = 256ull << 20;
    // Metafile records played over one slide: half a million, ten times
    // the largest clip-art metafile one meets.
    static constexpr std::uint64_t kRecords = 500'000;

    std::uint64_t DecodedPixels = kDecodedPixels;
    std::uint64_t HeldBytes = kHeldBytes;
    std::uint64_t PaintedPixels = kPaintedPixels;
    std::uint64_t Records = kRecords;
};

class TPictureCache;

class TDrawBudget {
public:
    TDrawBudget() = default;
    // cache, when given, keeps tiles from slide to slide; it must outlive
    // the budget.
    explicit TDrawBudget(const TDrawLimits& limits, TPictureCache* cache = nullptr)
        : m_limits(limits), m_cache(cache) {}

    const TDrawLimits& Limits() const { return m_limits; }
    TPictureCache* Cache() const { return m_cache; }

    // Charges, before the work is done; each throws TBudgetError when the
    // slide's total would pass its limit (the total then stays as it was).
    void Decode(std::uint64_t pixels);
    void Paint(std::uint64_t pixels);
    void Record();

    // Decoded bytes held while a THeld lives.
    class THeld {
    public:
        THeld() = default;
        THeld(THeld&& other) noexcept;
        THeld& operator=(THeld&& other) noexcept;
        ~THeld();

    private:
        friend class TDrawBudget;
        THeld(TDrawBudget* budget, std::uint64_t bytes) : m_budget(budget), m_bytes(bytes) {}
        TDrawBudget* m_budget = nullptr;
        std::uint64_t m_bytes = 0;
    };
    // Throws TBudgetError when bytes more would pass the held limit.
    [[nodiscard]] THeld Hold(std::uint64_t bytes);
    // Whether bytes more could be held now.
    bool MayHold(std::uint64_t bytes) const { return m_held + bytes <= m_limits.HeldBytes; }

    // What has been spent so far.
    std::uint64_t DecodedPixels() const { return m_decoded; }
    std::uint64_t PaintedPixels() const { return m_painted; }
    std::uint64_t Records() const { return m_records; }
    std::uint64_t HeldBytes() const { return m_held; }
    std::uint64_t PeakHeldBytes() const { return m_peakHeld; }
    // True once a charge has been refused.
    bool Exceeded() const { return m_exceeded; }

private:
    [[noreturn]] void refuse(const std::string& what);

    TDrawLimits m_limits;
    TPictureCache* m_cache = nullptr;
    std::uint64_t m_decoded = 0;
    std::uint64_t m_painted = 0;
    std::uint64_t m_records = 0;
    std::uint64_t m_held = 0;
    std::uint64_t m_peakHeld = 0;
    bool m_exceeded = false;
};

} // namespace sld
