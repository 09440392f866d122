#pragma once

#include "app/SmallWindowCursor.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTimer;

// The picture shown while the program starts. Borderless, on top, centred;
// it closes itself 2.5 s after it is shown, or at once when its picture is
// clicked, and frees itself when closed.
class TfrmSplash : public QWidget {
    Q_OBJECT

public:
    static constexpr int kShowMs = 2500;
    // The picture, relative to the program folder.
    static QString PictureFile() { return QStringLiteral("img/splash.png"); }

    // openWebSite is the maker's home page (the window's OpenWebLink with
    // no action); setCursor puts a shared cursor id on the screen.
    TfrmSplash(const QString& programFolder, std::function<void()> openWebSite, TScreenCursorFn setCursor = {},
               QWidget* parent = nullptr);

    // Shows the splash and lets it paint once before the caller goes on with
    // the slower creation of the protractor window.
    void ShowAndPaint();
    // Puts the splash above a window shown after it (window managers keep
    // it there as that window's transient) for the rest of its life.
    void KeepAbove(QWidget& window);

    QLabel* Image1 = nullptr;
    QLabel* lblLink = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* Timer1 = nullptr;

    void Timer1Timer();
    void Image1Click();
    void lblLinkClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_openWebSite;
};
