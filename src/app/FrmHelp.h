#pragma once

#include "app/SmallWindowCursor.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

class QPushButton;
class QTabBar;
class QTextBrowser;

// The help window: the two local help pages, chosen by tab. "确定", Enter and
// Escape only hide it; the close button frees it.
class TAboutBox : public QWidget {
    Q_OBJECT

public:
    // Relative to the program folder.
    // The pages in the interface's language: the translation names its own.
    static QString QuickStartFile() { return QCoreApplication::translate("TAboutBox", "help/quickStart.html"); }
    static QString FullHelpFile() { return QCoreApplication::translate("TAboutBox", "help/help.html"); }

    explicit TAboutBox(const QString& programFolder, TScreenCursorFn setCursor = {}, QWidget* parent = nullptr);

    // Shows the help window, brought to the front: the one already there
    // (open or only hidden), or else a new one. current is its owner's note
    // of the window; asking again with it never piles up windows.
    static TAboutBox* ShowOne(QPointer<TAboutBox>& current, const QString& programFolder,
                              TScreenCursorFn setCursor = {});

    QTextBrowser* EmbeddedWB1 = nullptr;
    QTabBar* TabSet1 = nullptr;
    QPushButton* OKButton = nullptr;

    // The page file on show, as an absolute path.
    QString CurrentPage() const { return m_page; }

    void TabSet1Change(int index);
    void OKButtonClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void LoadPage(const QString& relativePath);

    QString m_programFolder;
    QString m_page;
};
