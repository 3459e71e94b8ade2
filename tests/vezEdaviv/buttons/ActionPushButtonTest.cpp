/*
 * Follows a single ActionPushButton through its life with an action: binding, later changes,
 * binding again and a switch to another action. What the button shows is a copy refreshed by the
 * action's signals, so the tests look both for changes that must arrive and for those of a former
 * action that must not.
 */
#include "buttons/ActionButtonSync.h"
#include "buttons/ActionPushButton.h"

#include <QAction>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Without keepAmpersand all three ampersands go and two blanks remain. Turning it on later brings
// back the full text, which has to be read from the action because the button's copy has lost
// them.
TEST(ActionPushButton, MirrorsTheActionAndFollowsItsChanges)
{
    QAction action(QStringLiteral("&Tempo && Takt"), nullptr);
    action.setStatusTip(QStringLiteral("status"));
    action.setToolTip(QStringLiteral("tip"));
    VezEdaviv::ActionPushButton button;
    button.setKeepAmpersand(false);
    button.setAction(&action);
    EXPECT_EQ(button.text(), QStringLiteral("Tempo  Takt"));
    EXPECT_EQ(button.statusTip(), QStringLiteral("status"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("tip"));

    action.setEnabled(false);
    EXPECT_FALSE(button.isEnabled());
    action.setEnabled(true);
    action.setCheckable(true);
    action.setChecked(true);
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.isChecked());

    button.setKeepAmpersand(true);
    EXPECT_EQ(button.text(), QStringLiteral("&Tempo && Takt"));
}

TEST(ActionPushButton, IgnoredTextStaysAndAClickTriggersOnce)
{
    QAction action(QStringLiteral("Action"), nullptr);
    action.setToolTip(QStringLiteral("from action"));
    VezEdaviv::ActionPushButton button;
    button.setText(QStringLiteral("own text"));
    // Set before binding, or setAction() would replace "own text" with "Action".
    button.setIgnoreFlags(VezEdaviv::ActionIgnoreText);
    button.setAction(&action);
    button.setAction(&action); // binding again does not double the connections
    EXPECT_EQ(button.text(), QStringLiteral("own text"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("from action"));

    QSignalSpy triggered(&action, &QAction::triggered);
    button.click();
    EXPECT_EQ(triggered.count(), 1);

    // A new action takes over: the old one is no longer triggered.
    QAction other(QStringLiteral("Other"), nullptr);
    button.setAction(&other);
    QSignalSpy otherTriggered(&other, &QAction::triggered);
    button.click();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(otherTriggered.count(), 1);
    action.setText(QStringLiteral("changed"));
    // Disabling the former action must leave the button enabled, as it now follows the other one.
    action.setEnabled(false);
    EXPECT_TRUE(button.isEnabled());
}
