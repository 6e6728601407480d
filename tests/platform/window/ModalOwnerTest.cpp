// The window a modal dialog belongs to: the active window, else the main
// window while it is on screen (the player's, before a window manager has
// activated it), else none.
#include "platform/window/MainWindow.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct TOwnerCase {
    const char* Name;
    bool OtherActive;   // another window of the program is the active one
    bool MainShown;     // the main window is on screen
    const char* Owner;  // "other", "main" or "none"
};

void PrintTo(const TOwnerCase& c, std::ostream* os) { *os << c.Name; }

class ModalOwner : public testing::TestWithParam<TOwnerCase> {};

TEST_P(ModalOwner, IsTheActiveWindowElseTheShownMainWindow)
{
    const TOwnerCase& c = GetParam();
    auto main = std::make_unique<QWidget>();
    QWidget other;
    main->setGeometry(0, 0, 200, 100);
    other.setGeometry(300, 0, 200, 100);
    sld::SetMainWindow(main.get());
    if (c.MainShown)
        main->show();
    if (c.OtherActive) {
        other.show();
        QApplication::setActiveWindow(&other);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    } else {
        QApplication::setActiveWindow(nullptr);
    }
    QWidget* expected = QString(c.Owner) == "other" ? &other
                        : QString(c.Owner) == "main" ? main.get()
                                                     : nullptr;
    EXPECT_EQ(sld::ModalOwner(), expected);

    // A destroyed main window is forgotten, not handed out.
    main.reset();
    EXPECT_EQ(sld::MainWindow(), nullptr);
    if (!c.OtherActive) {
        EXPECT_EQ(sld::ModalOwner(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Window, ModalOwner,
    testing::Values(TOwnerCase{"ActiveWindowFirst", true, true, "other"},
                    TOwnerCase{"MainWindowWhenNoneIsActive", false, true, "main"},
                    TOwnerCase{"NoneWhileTheMainWindowIsHidden", false, false, "none"}),
    [](const testing::TestParamInfo<TOwnerCase>& i) { return std::string(i.param.Name); });

} // namespace
