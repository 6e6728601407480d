#pragma once
// The small notice shown while the player window loads the presentation.

#include <QWidget>

class QFrame;
class QLabel;

namespace sld {

class TWaitForm : public QWidget {
    Q_OBJECT
public:
    TWaitForm();

    QFrame* Bevel1 = nullptr;
    QLabel* LblWait = nullptr;

private:
    void FormCreate();
};

// Creates and shows the one wait form and lets it paint; frees it again.
void ShowWaitForm();
void FreeWaitForm();
// The wait form on show, or null.
TWaitForm* WaitForm();

} // namespace sld
