// SPDX-License-Identifier: MIT
#include "touterplacement.h"

#include "qtgeometry.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>

#include <gtest/gtest.h>

using Dialogs::TOuterPlacement;

namespace {

// A window manager that frames the dialog only after it is shown, as X11 ones do: until
// then the frame reported is empty. The dialog's client area is 338 x 98, as the delete
// question's; the frame has a 20 pixel title bar and 1 pixel borders.
class OuterPlacementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.setGeometry(257, 170, 494, 454);
        dialog.setFixedSize(338, 98);
    }

    QPoint OverOwner(QSize outer) const
    {
        return Dialogs::PlaceOverOwner(
            owner.frameGeometry(), outer, QGuiApplication::primaryScreen()->geometry());
    }

    // The window manager has framed the window and moved it, which the widget hears of.
    void Framed(const QMargins& margins)
    {
        frame = margins;
        QMoveEvent moved(dialog.pos(), dialog.pos());
        QCoreApplication::sendEvent(&dialog, &moved);
    }

    QWidget owner;
    QDialog dialog;
    QMargins frame;
    TOuterPlacement placement { dialog, [this](const QWidget&) { return frame; } };
};

TEST_F(OuterPlacementTest, FirstShowingIsPlacedAgainOnceTheFrameIsKnownAndLaterOnesAtOnce)
{
    const QSize outer(340, 119);
    placement.Place(&owner);
    EXPECT_EQ(dialog.pos(), OverOwner(QSize(338, 98))); // no frame known yet
    dialog.show();
    Framed(QMargins(1, 20, 1, 1));
    EXPECT_EQ(dialog.pos(), OverOwner(outer));
    EXPECT_EQ(placement.Target(), OverOwner(outer));

    // A move that leaves the frame as it was (the user dragging the dialog) is kept.
    dialog.move(10, 12);
    Framed(QMargins(1, 20, 1, 1));
    EXPECT_EQ(dialog.pos(), QPoint(10, 12));
    dialog.hide();

    // The next showing: the platform forgot the frame of the hidden window, the frame of the
    // last showing stands in, so the dialog does not jump.
    Framed(QMargins());
    placement.Place(&owner);
    EXPECT_EQ(dialog.pos(), OverOwner(outer));
    dialog.show();
    Framed(QMargins(1, 20, 1, 1));
    EXPECT_EQ(dialog.pos(), OverOwner(outer));
    dialog.hide();

    // A hidden dialog is not moved, whatever its frame does.
    dialog.move(5, 5);
    Framed(QMargins(4, 30, 4, 4));
    EXPECT_EQ(dialog.pos(), QPoint(5, 5));
}

TEST_F(OuterPlacementTest, WithoutOwnerCentredOnTheScreenByTheOuterSize)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    placement.Place(nullptr);
    dialog.show();
    Framed(QMargins(1, 20, 1, 1));
    EXPECT_EQ(dialog.pos(), Dialogs::CentreOnScreen(QSize(340, 119), screen));
}

} // namespace
