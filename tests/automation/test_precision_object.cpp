/*
 * Tests the Precision interface that sits beside the older interface on the application object.
 * The fake host's edgeAngle, corner and fitFailure decide each answer, and m_host->log records
 * which arm the host was asked about. FitArmToEdge returns the edge angle or the NoEdge error, and
 * FitCorner returns the vertex and both angles or the NoCorner error. Each screen-read failure
 * answers NoScreen with its own text.
 */
#include "AutomationFixture.h"

#include "automation/PrecisionObject.h"

namespace {

class PrecisionObjectTest : public AutomationBusTest {
protected:
    // Fit calls FitArmToEdge on the application path with the arm index: 0 is arm A, 1 is arm B.
    QDBusMessage Fit(int arm)
    {
        return Call(GyrolanBus::ApplicationPath, GyrolanBus::PrecisionInterface, QStringLiteral("FitArmToEdge"), {arm});
    }
};

TEST_F(PrecisionObjectTest, FitReturnsTheArmsNewAngleOrTheNoEdgeError)
{
    // Both arms get the same edge angle; the log tells the two calls apart.
    m_host->edgeAngle = 31.25;
    EXPECT_DOUBLE_EQ(ReplyValue(Fit(0)).toDouble(), 31.25);
    EXPECT_DOUBLE_EQ(ReplyValue(Fit(1)).toDouble(), 31.25);

    m_host->edgeAngle.reset();
    const QDBusMessage none = Fit(1);
    EXPECT_EQ(none.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(none.errorName(), QLatin1String(GyrolanBus::ErrorNoEdge));
    // The message names arm B because the call asked for arm 1.
    EXPECT_EQ(none.errorMessage(), QStringLiteral("臂 B 下没有直边"));

    // Neither arm: refused before the host is asked.
    for (int arm : {-1, 2}) {
        const QDBusMessage bad = Fit(arm);
        EXPECT_EQ(bad.type(), QDBusMessage::ErrorMessage);
        EXPECT_EQ(bad.errorName(), QLatin1String(GyrolanBus::ErrorUnexpected));
    }
    // Only three host queries are logged, so the calls with -1 and 2 were refused without one.
    EXPECT_EQ(m_host->log,
              (QStringList{QStringLiteral("EdgeBeneathArm(A)"), QStringLiteral("EdgeBeneathArm(B)"),
                           QStringLiteral("EdgeBeneathArm(B)")}));
}

TEST_F(PrecisionObjectTest, FitCornerReturnsTheVertexAndBothAnglesOrTheNoCornerError)
{
    m_host->corner = TCornerBeneath{QPointF(412.25, 300.5), 30.5, 120.25};
    const QDBusMessage reply = Call(GyrolanBus::ApplicationPath, GyrolanBus::PrecisionInterface,
                                    QStringLiteral("FitCorner"), {});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // The reply carries four separate doubles ("dddd"): x, y, angleA, angleB.
    EXPECT_EQ(reply.signature(), QStringLiteral("dddd"));
    const QVariantList values = reply.arguments();
    ASSERT_EQ(values.size(), 4);
    EXPECT_DOUBLE_EQ(values[0].toDouble(), 412.25);
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 300.5);
    EXPECT_DOUBLE_EQ(values[2].toDouble(), 30.5);
    EXPECT_DOUBLE_EQ(values[3].toDouble(), 120.25);
    // A successful fit moves the centre to the vertex rounded to whole pixels: 412.25 becomes 412
    // and 300.5 becomes 301.
    EXPECT_EQ(m_host->state.Centre(), QPointF(412, 301));

    m_host->corner.reset();
    const QDBusMessage none = Call(GyrolanBus::ApplicationPath, GyrolanBus::PrecisionInterface,
                                   QStringLiteral("FitCorner"), {});
    EXPECT_EQ(none.type(), QDBusMessage::ErrorMessage);
    EXPECT_EQ(none.errorName(), QLatin1String(GyrolanBus::ErrorNoCorner));
    EXPECT_EQ(none.errorMessage(), QStringLiteral("中心附近没有角"));
    // A failed corner fit leaves the centre where the earlier fit put it.
    EXPECT_EQ(m_host->state.Centre(), QPointF(412, 301));
}

TEST_F(PrecisionObjectTest, BothFitsAnswerNoScreenWhenTheScreenCannotBeRead)
{
    m_host->edgeAngle = 31.25;
    m_host->corner = TCornerBeneath{QPointF(10, 10), 1, 2};
    // All three failures share ErrorNoScreen and differ only in the message text.
    const std::pair<TFitFailure, QString> failures[] = {
        {TFitFailure::NoScreen, QStringLiteral("此处无法读取屏幕")},
        {TFitFailure::ScreenTooSlow, QStringLiteral("未能及时读取屏幕")},
        {TFitFailure::AwaitingPermission, QStringLiteral("正在等待桌面允许读取屏幕，请稍后再试")},
    };
    for (const auto& [failure, text] : failures) {
        m_host->fitFailure = failure;
        // With no edge and no corner set, the failure set on the host decides both answers.
        m_host->edgeAngle.reset();
        m_host->corner.reset();
        const QDBusMessage edge = Fit(0);
        EXPECT_EQ(edge.errorName(), QLatin1String(GyrolanBus::ErrorNoScreen));
        EXPECT_EQ(edge.errorMessage(), text);
        const QDBusMessage corner = Call(GyrolanBus::ApplicationPath, GyrolanBus::PrecisionInterface,
                                         QStringLiteral("FitCorner"), {});
        EXPECT_EQ(corner.errorName(), QLatin1String(GyrolanBus::ErrorNoScreen));
        EXPECT_EQ(corner.errorMessage(), text);
    }
}

TEST_F(PrecisionObjectTest, IntrospectionListsBothInterfacesOfTheApplicationObject)
{
    const QString xml = ReplyValue(Call(GyrolanBus::ApplicationPath, "org.freedesktop.DBus.Introspectable",
                                        QStringLiteral("Introspect")))
                            .toString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"com.kelvaro.Gyrolan.Precision\">")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"FitArmToEdge\">")));
    // The introspection data must list FitCorner's four out arguments in this order and with these
    // names.
    EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"FitCorner\">\n"
                                            "      <arg name=\"x\" type=\"d\" direction=\"out\"/>\n"
                                            "      <arg name=\"y\" type=\"d\" direction=\"out\"/>\n"
                                            "      <arg name=\"angleA\" type=\"d\" direction=\"out\"/>\n"
                                            "      <arg name=\"angleB\" type=\"d\" direction=\"out\"/>\n")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<interface name=\"com.kelvaro.Gyrolan.IKelvaroGyrolan\">")));
    // The old interface still answers beside it.
    EXPECT_TRUE(ReplyValue(App(QStringLiteral("AngleA"))).isValid());
}

} // namespace
