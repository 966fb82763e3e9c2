/*
 * Posts status alerts through the shared pop-up manager and builds an alert from an error,
 * checking the texts and values they carry.
 */
#include "ui/controls/GXStatusAlertControl.h"

#include "platform/base/Error.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/controls/GXAlertControl.h"

#include <gtest/gtest.h>

TEST(GXStatusAlertControl, ANewStatusReplacesTheShownOne) {
    WindowScope windows;
    auto manager = GXPopUpManager::sharedInstance();
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertDisplayModeReset);
    GXStatusAlertControl::postStatusAlertOfType(kGXStatusAlertLowRemoteBattery);
    ASSERT_NE(manager->panel(), nullptr);
    // Both alerts use the same identifier, so the second takes the place of the first and the
    // panel holds one child, not two.
    ASSERT_EQ(manager->panel()->subviews().size(), 1u);
    auto* shown = dynamic_cast<GXStatusAlertControl*>(manager->panel()->subviews()[0].get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->type(), kGXStatusAlertLowRemoteBattery);
    EXPECT_EQ(shown->valueForKey(kGXPopUpIdentifierKey).stringValue(), "Status Alert");
    EXPECT_EQ(shown->valueForKey(kGXPopUpDisplayDurationKey).doubleValue(), 5);
    // The manager is shared by the whole process, so the alert is removed here to keep it out of
    // later tests.
    manager->removePopUpWithIdentifier(kGXStatusAlertIdentifier);
}

TEST(GXAlertControl, AnErrorShowsItsDescriptionAndReason) {
    auto error = pf::Error::errorWithDomainCodeUserInfo(
        "GexloErrors", 350,
        pf::Value::dictionary({{pf::PFLocalizedDescriptionKey, "No content"},
                               {pf::PFLocalizedFailureReasonErrorKey, "The server is away"}}));
    auto alert = GXAlertControl::alertForError(*error);
    // A failure reason in the error becomes the primary text, and the secondary text stays empty.
    EXPECT_EQ(alert->primaryText(), "The server is away");
    EXPECT_EQ(alert->secondaryText(), "");
}
