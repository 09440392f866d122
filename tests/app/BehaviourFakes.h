/*
 * Each class implements one service interface by answering from public fields that a test sets
 * beforehand and by appending every argument it receives to a public list or counter. Assertions
 * can then read, in call order, exactly what a behaviour requested, and a test can steer a
 * behaviour down a failure path by changing one field.
 */
#pragma once

#include "app/WindowBehaviours.h"
#include "services/KelvaroRegistry.h"
#include "services/QuestionService.h"
#include "services/ShellService.h"
#include "services/TrayIcon.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QUrl>

// Stand-ins for the tray, the desktop and the message box: they record what
// the behaviours asked of them.
struct FakeTrayIcon : ITrayIcon {
    struct Balloon {
        QString title, text;
        int ms;
    };
    // Every icon and tooltip is kept in call order, so a test can check both the latest value and
    // how often it was set.
    QList<QIcon> icons;
    QStringList toolTips;
    QMenu* menu = nullptr;
    // Counts SetContextMenu calls, which the menu pointer alone cannot show when the same menu is
    // set again.
    int menuSets = 0;
    bool visible = false;
    // Starts true, so behaviours see a usable tray unless a test sets it false.
    bool available = true;
    QList<Balloon> balloons;
    QList<QMenu*> popups;
    TClickHandler handler;

    void SetIcon(const QIcon& icon) override { icons.append(icon); }
    void SetToolTip(const QString& text) override { toolTips.append(text); }
    void SetContextMenu(QMenu* m) override
    {
        menu = m;
        ++menuSets;
    }
    void SetVisible(bool v) override { visible = v; }
    void ShowBalloon(const QString& title, const QString& text, int ms) override { balloons.append({title, text, ms}); }
    void PopupMenu(QMenu* m) override { popups.append(m); }
    void SetClickHandler(TClickHandler h) override { handler = std::move(h); }
    bool Available() const override { return available; }
    // Simulates a tray click by calling the handler most recently passed to SetClickHandler.
    void click(Click c) { handler(c); }
};

struct FakeRegistry : IKelvaroRegistry {
    TWebLinkValues values;
    QString magnifier;
    TWebLinkValues WebLinkValues() const override { return values; }
    QString MagnifierPath() const override { return magnifier; }
};

struct FakeShell : IShellService {
    QList<QUrl> urls;
    QStringList paths;
    // These choose what OpenPath and OpenUrl report; the argument is recorded either way,
    // including on a reported failure.
    bool pathOpens = true;
    bool urlOpens = true;
    bool OpenUrl(const QUrl& url) override
    {
        urls.append(url);
        return urlOpens;
    }
    bool OpenPath(const QString& path) override
    {
        paths.append(path);
        return pathOpens;
    }
};

struct FakeQuestions : IQuestionService {
    bool answer = false;
    QStringList asked; // title + "|" + text
    bool AskYesNo(const QString& title, const QString& text) override
    {
        // Joining title and text with "|" lets one string comparison check both arguments of a
        // question.
        asked.append(title + QLatin1Char('|') + text);
        return answer;
    }
};
