#pragma once

#include "app/SmallWindowCursor.h"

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
    static QString QuickStartFile() { return QStringLiteral("help/quickStart.html"); }
    static QString FullHelpFile() { return QStringLiteral("help/help.html"); }

    explicit TAboutBox(const QString& programFolder, TScreenCursorFn setCursor = {}, QWidget* parent = nullptr);

    // Shows the help window, brought to the front: the one already there
    // (open or only hidden), or else a new one. Asking again never piles up
    // windows.
    static TAboutBox* ShowOne(const QString& programFolder, TScreenCursorFn setCursor = {});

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
