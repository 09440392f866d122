#include <QApplication>
#include <gtest/gtest.h>

// Several tests need a Qt application object (fonts, image formats, widgets);
// the offscreen platform keeps them free of any display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// In a sanitizer build the leak checker reads these at start-up: the font
// library keeps its caches for the life of the process, which is not a leak
// of ours. Harmless in other builds, where nothing calls it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
