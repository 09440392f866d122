#pragma once

#include "support/ServiceFakes.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>

namespace skin_fixtures {

// Captures every message and quit request a test causes.
class SkinTest : public ::testing::Test {
protected:
    TRecordedMessages messages;
    TRecordedQuits quit;
};

// Names parameterised cases after their "name" member.
struct CaseName {
    template <class Param> std::string operator()(const ::testing::TestParamInfo<Param>& param) const
    {
        return param.param.name;
    }
};

// Descriptors are GBK on disk, as the Windows tools that make skins write them.
inline void WriteGbkFile(const QString& path, const QString& text)
{
    QStringEncoder gbk("GBK");
    ASSERT_TRUE(gbk.isValid());
    const QByteArray bytes = gbk.encode(text);
    ASSERT_FALSE(gbk.hasError());
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// format: "PNG" or "BMP".
inline void WriteImage(const QString& path, int width, int height, const char* format)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(0xff336699u);
    ASSERT_TRUE(image.save(path, format));
}

} // namespace skin_fixtures
