#pragma once
// Where the slides go on a handout page: A4 portrait, 15 mm margins, the
// slides n-up in a grid (1: 1 x 1, 2: 1 x 2, 4: 2 x 2, 6: 2 x 3, 9: 3 x 3,
// columns x rows), each fitted into its cell by its aspect with the
// progress text centred under it. All in millimetres from the page's
// top-left corner.

#include <QRectF>
#include <QSize>

#include <vector>

namespace sldtool {

constexpr double kA4WidthMm = 210.0;
constexpr double kA4HeightMm = 297.0;

struct THandoutCell {
    QRectF slide;  // the slide's picture
    QRectF label;  // the progress text's box
};

bool HandoutPerPageAllowed(int perPage);
// The cells of one page in reading order; perPage must be allowed.
std::vector<THandoutCell> HandoutCells(int perPage, QSize slideSize);
int HandoutPageCount(int slides, int perPage);
// The show's title goes here, in the top margin of every page.
QRectF HandoutTitleBox();

} // namespace sldtool
