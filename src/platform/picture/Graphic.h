#pragma once
// A picture object as the old toolkit's graphics were: it loads itself from
// the bytes of its file image, saves exactly those bytes again, knows its
// natural size in pixels, and draws itself stretched into a rectangle.
// Drawing charges its work to the slide's TDrawBudget (DrawBudget.h).

#include <QByteArray>
#include <QRect>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

class QPainter;

namespace sld {

// Raised when a picture's bytes cannot be decoded.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TDrawBudget;

class TGraphic {
public:
    virtual ~TGraphic() = default;

    // Replaces the picture by the one in bytes; throws PictureError.
    virtual void LoadFromBytes(const QByteArray& bytes) = 0;
    // The same, from bytes that stay valid for as long as owner is held: a
    // picture may keep owner and read them in place rather than copy them.
    virtual void LoadFromShared(std::span<const std::uint8_t> bytes, std::shared_ptr<const void> owner)
    {
        (void)owner;
        LoadFromBytes(QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    }
    // The file image, byte for byte as it was loaded.
    virtual QByteArray SaveToBytes() const = 0;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;   // natural size in pixels
    virtual int Height() const = 0;
    // Draws the picture stretched to fill dest exactly (bitmaps opaque),
    // charging budget; throws TBudgetError when the budget runs out (what
    // was drawn by then stays).
    virtual void StretchDraw(QPainter& painter, const QRect& dest, TDrawBudget& budget) const = 0;
    // Draws at natural size with the top-left corner at (x, y).
    virtual void Draw(QPainter& painter, int x, int y, TDrawBudget& budget) const
    {
        StretchDraw(painter, QRect(x, y, Width(), Height()), budget);
    }
    // The same for a picture drawn on its own (a test, a tool's probe),
    // with a budget of its own at the default limits.
    void StretchDraw(QPainter& painter, const QRect& dest) const;
    void Draw(QPainter& painter, int x, int y) const;
    // True when drawing may combine with the pixels already there (a
    // metafile's raster operations: SRCAND, PATINVERT, ...), so that a copy
    // drawn elsewhere, on nothing, is not the same picture.
    virtual bool CombinesWithWhatIsBeneath() const { return false; }

    // Names the picture as loaded, unique in the program's run, so that
    // what was drawn from it can be kept (TPictureCache); 0 for a picture
    // that never took one, whose drawings are not kept.
    std::uint64_t Serial() const { return m_serial; }

protected:
    // Called whenever the picture takes new contents.
    void TakeNewSerial();

private:
    std::uint64_t m_serial = 0;
};

} // namespace sld
