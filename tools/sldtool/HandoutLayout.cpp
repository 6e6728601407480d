/*
 * Works out a handout page as plain geometry, without drawing anything. The slides per page choose
 * a grid, the page less margins and gaps is split into equal cells, and one slide size is fitted
 * and centred in each cell above a strip kept for the label. The same constants place the title.
 */
#include "HandoutLayout.h"

#include <stdexcept>

namespace sldtool {

namespace {

constexpr double kMarginMm = 15.0;
constexpr double kGapMm = 8.0;
constexpr double kLabelMm = 8.0;

struct TGrid {
    int columns;
    int rows;
};

TGrid gridOf(int perPage)
{
    switch (perPage) {
    case 1: return {1, 1};
    case 2: return {1, 2};
    case 4: return {2, 2};
    case 6: return {2, 3};
    case 9: return {3, 3};
    }
    throw std::invalid_argument("slides per page must be 1, 2, 4, 6 or 9");
}

} // namespace

bool HandoutPerPageAllowed(int perPage)
{
    return perPage == 1 || perPage == 2 || perPage == 4 || perPage == 6 || perPage == 9;
}

std::vector<THandoutCell> HandoutCells(int perPage, QSize slideSize)
{
    const TGrid g = gridOf(perPage);
    // For four slides a page this gives (210 - 30 - 8) / 2 = 86 mm by (297 - 30 - 8) / 2 = 129.5
    // mm.
    const double cellW = (kA4WidthMm - 2 * kMarginMm - (g.columns - 1) * kGapMm) / g.columns;
    const double cellH = (kA4HeightMm - 2 * kMarginMm - (g.rows - 1) * kGapMm) / g.rows;
    // An empty size has no usable aspect, and a height of zero would divide by zero, so 4:3 is
    // taken.
    const double aspect = slideSize.isEmpty() ? 4.0 / 3.0 : double(slideSize.width()) / slideSize.height();
    // Full cell width is tried first, and height decides if that is too tall. Two 4:3 slides a
    // page: 180 mm wide needs 135 mm but only 121.5 are free, so the slide becomes 162 by 121.5.
    double w = cellW;
    double h = w / aspect;
    if (h > cellH - kLabelMm) {
        h = cellH - kLabelMm;
        w = h * aspect;
    }
    std::vector<THandoutCell> cells;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            const double x = kMarginMm + c * (cellW + kGapMm);
            const double y = kMarginMm + r * (cellH + kGapMm);
            const QRectF slide(x + (cellW - w) / 2, y + (cellH - kLabelMm - h) / 2, w, h);
            cells.push_back({slide, QRectF(x, slide.bottom(), cellW, kLabelMm)});
        }
    return cells;
}

// The box runs from 5 to 13 mm, ending 2 mm above the first row of cells.
QRectF HandoutTitleBox() { return QRectF(kMarginMm, 5.0, kA4WidthMm - 2 * kMarginMm, kMarginMm - 7.0); }

// Rounds up, so nine slides at four a page take three pages.
int HandoutPageCount(int slides, int perPage) { return slides <= 0 ? 0 : (slides + perPage - 1) / perPage; }

} // namespace sldtool
