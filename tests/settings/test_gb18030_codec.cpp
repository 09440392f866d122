#include "settings/Gb18030.h"

#include <gtest/gtest.h>

namespace {

// One codec serves a whole file: what one value leaves behind (a sequence
// cut short at its end) must not reach the next one, and a copy converts on
// its own.
TEST(Gb18030Codec, OneCodecConvertsValueAfterValueAsFreshOnesDo)
{
    const QString texts[] = {
        QString::fromUtf8("默认"),
        QString::fromUtf8("\xF0\xA0\x80\x80 beyond GBK"), // U+20000, four bytes in GB18030
        QStringLiteral("plain"),
        QString::fromUtf8("角度 ° ∠"),
    };
    const gb18030::TCodec codec;
    for (const QString& text : texts) {
        const QByteArray bytes = codec.Encode(text);
        EXPECT_EQ(bytes, gb18030::encode(text)) << text.toStdString();
        // A lead byte with nothing after it, then the real value.
        EXPECT_EQ(codec.Decode(QByteArray("\x81")), QString(QChar(0xFFFD)));
        EXPECT_EQ(codec.Decode(bytes), text) << text.toStdString();
    }

    const gb18030::TCodec copy = codec;
    EXPECT_EQ(copy.Decode(codec.Encode(texts[1])), texts[1]);
}

} // namespace
