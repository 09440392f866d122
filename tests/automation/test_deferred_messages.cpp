#include "automation/DeferredMessages.h"
#include "support/ServiceFakes.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A call inside a call (a property read while a method runs) must not let
// the boxes out early: they wait for the outermost call's end and then for
// the event loop, in the order they were raised; outside any call they
// show at once.
TEST(DeferredMessages, BoxesWaitForTheOutermostCallAndThenTheEventLoop)
{
    TRecordedMessages boxes;
    TDeferredMessages messages(boxes);
    messages.ShowMessage(QStringLiteral("at once"), IMessageService::Severity::Information);
    ASSERT_EQ(boxes.shown, QStringList{QStringLiteral("at once")});
    boxes.shown.clear();
    boxes.severities.clear();
    {
        const TDeferredMessages::THold call(&messages);
        messages.ShowMessage(QStringLiteral("first"), IMessageService::Severity::Error);
        {
            const TDeferredMessages::THold inner(&messages);
            messages.ShowMessage(QStringLiteral("second"), IMessageService::Severity::Warning);
        }
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxes.shown.isEmpty());
    }
    EXPECT_TRUE(boxes.shown.isEmpty()); // the reply goes out first
    QCoreApplication::processEvents();
    EXPECT_EQ(boxes.shown, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(boxes.severities,
              (QList<IMessageService::Severity>{IMessageService::Severity::Error, IMessageService::Severity::Warning}));
}

TEST(DeferredMessages, BoxesHeldWhenTheirServiceGoesAreDropped)
{
    TRecordedMessages boxes;
    {
        TDeferredMessages messages(boxes);
        const TDeferredMessages::THold call(&messages);
        messages.ShowMessage(QStringLiteral("late"), IMessageService::Severity::Information);
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.shown.isEmpty());
}

} // namespace
