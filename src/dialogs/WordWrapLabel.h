#pragma once
// A label drawn by the DrawText rule it was measured with (word break,
// expanded tabs, "&" marking an accelerator), so its lines break exactly
// where the dialog's layout expects them.

#include <QLabel>

namespace sld {

class TWordWrapLabel : public QLabel {
    Q_OBJECT
public:
    explicit TWordWrapLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace sld
