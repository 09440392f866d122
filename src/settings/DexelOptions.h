#pragma once

#include "settings/IniFile.h"

#include <QString>

// Where the options file "Gyrolan.ini" lies in a folder; the one place its
// name is spelled.
QString OptionsFileIn(const QString& folder);

// The user's options and the protractor's last position and shape, kept in
// "Gyrolan.ini" beside the program, section "Options". Every key is read once
// when the object is created; the rest of the program reads and assigns the
// fields and calls Save() to write the whole set back.
class TDexelOptions {
public:
    explicit TDexelOptions(const QString& iniPath);
    // The same where the default skin does not lie beside the options file
    // (an installed program keeps its options in the user's folder).
    TDexelOptions(const QString& iniPath, const QString& defaultSkinPath);

    // Writes every key into the in-memory image, then the image to the file
    // (atomically). Returns whether it worked; a failure is reported to
    // SaveFailures and the file stays as it was.
    bool Save();
    // Told when a save fails; null: the error stream. It outlives the options.
    TSaveFailures* SaveFailures = nullptr;
    // Off for a copy of the program that must leave the file to another
    // copy: Save() then writes nothing.
    bool SavesToFile = true;

    QString IniPath;
    bool FirstTime = true;
    bool StayOnTop = true;
    bool ColorBars = true;
    bool ThinColorBars = true;
    bool RunAtStart = false;
    QString skinPath;
    int MaxLength = 0;
    bool HideSplash = false;
    bool Quality = true;
    int Transparency = 0;
    bool StickyAngle = true;
    bool LinkAngles = false;
    bool SystemTrayIcon = true;
    bool RightClickMenu = true;
    bool Tooltips = true;
    bool ShowMinimizeBalloon = true;
    int X = 200;
    int Y = 150;
    float AngleA = 0.0f;
    float AngleB = 10.0f;
    float MeasurementA = 200.0f;
    float MeasurementB = 200.0f;
    int SelectedSlideAColor = 0;
    int SelectedSlideBColor = 0;
    // The magnifier shown while a part of the protractor is moved.
    bool Loupe = true;

    // The descriptor of the default skin for an options file at iniPath.
    static QString DefaultSkinPath(const QString& iniPath);

private:
    IniFile m_ini;
    // The skin as read or last saved: another program (a package install)
    // may choose one in the file meanwhile, and a save that did not change
    // the skin here keeps that choice.
    QString m_skinPathAsRead;
};
