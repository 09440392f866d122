#include "AutomationFixture.h"

#include "automation/PrecisionObject.h"

namespace {

class PrecisionObjectTest : public AutomationBusTest {
protected:
    QDBusMessage Fit(int arm)
    {
        return Call(GyrolanBus::ApplicationPath, GyrolanBus::PrecisionInterface, QStringLiteral("FitArmToEdge"), {arm});
    }
};

TEST_F(PrecisionObjectTest, FitReturnsTheArmsNewAngleOrTheNoEdgeError)
{
    m_host->edgeAngle = 31.25;
    EXPECT_DOUBLE_EQ(ReplyValue(Fit(0)).toDouble(), 31.25);
    EXPECT_DOUBLE_EQ(ReplyValue(Fit(1)).toDouble(), 31.25);

    m_host->edgeAngle.reset();
    const QDBusMessage none = Fit(1);
    EXPECT_EQ(none.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(none.errorName(), QLatin1String(GyrolanBus::ErrorNoEdge));
    EXPECT_EQ(none.errorMessage(), QStringLiteral("No straight edge beneath arm B"));

    // Neither arm: refused before the host is asked.
    for (int arm : {-1, 2}) {
        const QDBusMessage bad = Fit(arm);
        EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(bad.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
    }
    EXPECT_EQ(m_host->log,
              (QStringList{QStringLiteral("EdgeBeneathArm(A)"), QStringLiteral("EdgeBeneathArm(B)"),
                           QStringLiteral("EdgeBeneathArm(B)")}));
}

TEST_F(PrecisionObjectTest, WhereTheScreenCannotBeReadTheFitSaysSoWithTheNoScreenError)
{
    m_host->edgeAngle.reset();
    m_host->whyScreenUnread = QStringLiteral("the compositor offers no copy of the screen");
    const QDBusMessage reply = Fit(0);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(reply.errorName(), QLatin1String(GyrolanBus::ErrorNoScreen));
    EXPECT_EQ(reply.errorMessage(),
              QStringLiteral("The screen cannot be read here: the compositor offers no copy of the screen"));
}

TEST_F(PrecisionObjectTest, IntrospectionListsBothInterfacesOfTheApplicationObject)
{
    const QString xml = ReplyValue(Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Introspectable",
                                        QStringLiteral("Introspect")))
                            .toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"com.kelvaro.Gyrolan.Precision\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"FitArmToEdge\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"com.kelvaro.Gyrolan.IKelvaroGyrolan\">")));
    // The old interface still answers beside it.
    EXPECT_TRUE(ReplyValue(App(QStringLiteral("AngleA"))).isValid());
}

} // namespace
