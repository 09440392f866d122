#pragma once

#include "Pointer.h"
#include "ProgramFolder.h"
#include "ProgramRun.h"
#include "XSession.h"

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// What a test of the whole program on a private X desktop starts from: the
// desktop with a compositing manager and the pointer parked out of the way,
// a copy of the program folder to run and change, and the program, stopped
// at the end whatever the test did.
template <class TBase = ::testing::Test> class TProgramDesktop : public TBase {
protected:
    TXSession session;
    QTemporaryDir dir;
    QString programFolder;
    QProcess program;

    // Call with ASSERT_NO_FATAL_FAILURE from SetUp.
    void StartDesktop(QSize screen)
    {
        QString error;
        ASSERT_TRUE(session.start(screen, TXSession::TCompositor::Any, &error)) << error.toStdString();
        ASSERT_TRUE(Pointer::Park(session, screen, &error)) << error.toStdString();
        programFolder = dir.filePath("program");
        ASSERT_TRUE(CopyFolder(QStringLiteral(GYROLAN_PROGRAM_DIR), programFolder));
    }

    void TearDown() override { StopProgram(program); }
};
