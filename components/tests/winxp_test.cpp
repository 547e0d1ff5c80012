// SPDX-License-Identifier: MIT
#include "exception.h"
#include "twinxp.h"

#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Components {
namespace {

const char* const kNotAForm = "Control parent must be a form!";
const char* const kOnlyOne = "Only one instance of TWinXP allowed on form";

// The message of the refused construction; the owner must keep exactly the children it
// had (the refused component is never left attached).
std::string RefusalOf(QObject* owner)
{
    const qsizetype childrenBefore = owner != nullptr ? owner->children().size() : 0;
    try {
        TWinXP refused(owner);
        return "(accepted)";
    } catch (const Exception& error) {
        if (owner != nullptr) {
            EXPECT_EQ(owner->children().size(), childrenBefore);
        }
        return error.what();
    }
}

TEST(WinXPTest, OneInstanceOnAFormIsAccepted)
{
    QMainWindow mainWindow;
    QWidget window;
    QDialog dialog;
    for (QWidget* form : { static_cast<QWidget*>(&mainWindow), &window, static_cast<QWidget*>(&dialog) }) {
        auto* winXP = new TWinXP(form);
        EXPECT_EQ(winXP->parent(), form);
        EXPECT_EQ(form->findChildren<TWinXP*>().size(), 1);
    }
}

TEST(WinXPTest, SecondInstanceOnTheSameFormIsRefusedAndTheFirstStays)
{
    QMainWindow form;
    auto* first = new TWinXP(&form);
    EXPECT_EQ(RefusalOf(&form), kOnlyOne);
    EXPECT_EQ(form.findChildren<TWinXP*>(Qt::FindDirectChildrenOnly), QList<TWinXP*> { first });
}

TEST(WinXPTest, OwnerThatIsNoFormOrNoOwnerIsRefused)
{
    QMainWindow form;
    auto* panel = new QWidget(&form); // a control inside a form, not a window
    QObject container;
    EXPECT_EQ(RefusalOf(panel), kNotAForm);
    EXPECT_EQ(RefusalOf(&container), kNotAForm);
    EXPECT_EQ(RefusalOf(nullptr), kNotAForm);
}

TEST(WinXPTest, CountLooksAtTheOwnersOwnComponentsOnly)
{
    QMainWindow formA;
    QDialog formB(&formA); // a dialog owned by a form is a form of its own
    new TWinXP(&formA);
    EXPECT_NO_THROW(new TWinXP(&formB));
    EXPECT_EQ(formA.findChildren<TWinXP*>().size(), 2); // one each, formB's below formA
}

} // namespace
} // namespace Components
