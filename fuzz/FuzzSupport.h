#pragma once

// Shared by the fuzz targets: each defines LLVMFuzzerTestOneInput, which
// libFuzzer drives in a fuzzing build and the replay tests drive over the
// seed corpus and the reproducers in every build.

#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz {

inline QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Fonts and images need an application object; the replay tests have one,
// a fuzzing run makes its own, without any display.
inline void EnsureApplication()
{
    if (QCoreApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "gyrolan-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// One folder for the whole run, emptied by whoever writes into it.
inline const QTemporaryDir& Scratch()
{
    static const QTemporaryDir dir;
    return dir;
}

// A broken promise of the code under test: libFuzzer reports it as a crash.
inline void Check(bool holds)
{
    if (!holds) std::abort();
}

} // namespace fuzz
