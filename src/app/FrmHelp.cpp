/*
 * Shows the program's local help pages in a fixed-size window, with a text browser above a two-tab
 * strip. ShowOne keeps at most one window per owner's QPointer. The window deletes itself when its
 * close button is used, which clears the pointer, so the next call builds a fresh one. OK, Enter
 * and Escape only hide the window, so it can be reused. Switching tabs reloads the browser through
 * LoadPage, which resolves the page against the program folder and shows a not-found page when the
 * file is missing.
 */
#include "app/FrmHelp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include <utility>

TAboutBox* TAboutBox::ShowOne(QPointer<TAboutBox>& current, const QString& programFolder, TScreenCursorFn setCursor)
{
    // A null pointer means either no window yet or one freed by its close button; a window that is
    // only hidden is reused as it is.
    if (!current) current = new TAboutBox(programFolder, std::move(setCursor));
    if (current->isMinimized()) current->showNormal();
    current->show();
    current->raise();
    current->activateWindow();
    return current;
}

TAboutBox::TAboutBox(const QString& programFolder, TScreenCursorFn setCursor, QWidget* parent)
    : QWidget(parent,
              Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_programFolder(programFolder)
{
    setWindowTitle(QCoreApplication::translate("TAboutBox", "Gyrolan帮助"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(576, 446);
    const QString icon = QDir(programFolder).filePath(QStringLiteral("AppTray.ico"));
    // Without the icon file the window keeps the default icon.
    if (QFileInfo::exists(icon)) setWindowIcon(QIcon(icon));

    EmbeddedWB1 = new QTextBrowser(this);
    EmbeddedWB1->setGeometry(8, 8, 561, 394);
    // Links between the pages stay inside the window; links out go to the
    // desktop's browser.
    EmbeddedWB1->setOpenExternalLinks(true);

    TabSet1 = new QTabBar(this);
    TabSet1->setGeometry(8, 400, 561, 18);
    TabSet1->setShape(QTabBar::RoundedSouth);
    TabSet1->setExpanding(false);
    TabSet1->setDrawBase(false);
    TabSet1->addTab(QCoreApplication::translate("TAboutBox", "   快速入门   "));
    TabSet1->addTab(QCoreApplication::translate("TAboutBox", "   完整说明   "));
    TabSet1->setCurrentIndex(0);
    // 18 px holds no tab of the desktop's font: the strip takes the height its
    // tabs ask for, hanging down from the page as before.
    TabSet1->resize(TabSet1->width(), std::max(TabSet1->height(), TabSet1->sizeHint().height()));

    OKButton = new QPushButton(QCoreApplication::translate("TAboutBox", "确定"), this);
    OKButton->setGeometry(249, 414, 75, 21);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::OKButtonClick);

    auto* cursors = new TSmallWindowCursor(std::move(setCursor), this);
    cursors->Watch(this, TSmallWindowCursor::Normal);
    cursors->Watch(TabSet1, TSmallWindowCursor::Strip);
    cursors->Watch(OKButton, TSmallWindowCursor::Control);

    // Loaded directly, because the tab signal is connected only afterwards.
    LoadPage(QuickStartFile());
    connect(TabSet1, &QTabBar::currentChanged, this, &TAboutBox::TabSet1Change);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TAboutBox::TabSet1Change(int index)
{
    // Index 1 is the full help; index 0, or any other index, is the quick start.
    LoadPage(index == 1 ? FullHelpFile() : QuickStartFile());
}

void TAboutBox::OKButtonClick()
{
    hide();
}

void TAboutBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // All three keys go through the button, so, like a click on it, they only hide the window.
    case Qt::Key_Escape: OKButton->click(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void TAboutBox::LoadPage(const QString& relativePath)
{
    // absoluteFilePath keeps an absolute relativePath as it is and otherwise joins it to the
    // program folder.
    m_page = QDir(m_programFolder).absoluteFilePath(relativePath);
    if (QFileInfo(m_page).isFile()) {
        // Loading by file URL lets the page's relative links resolve against its own folder.
        EmbeddedWB1->setSource(QUrl::fromLocalFile(m_page));
    } else {
        // A help file removed after installation: say so in the page itself.
        EmbeddedWB1->setHtml(
            QCoreApplication::translate("TAboutBox", "<html><body><h3>找不到该网页</h3><p>%1</p></body></html>")
                .arg(m_page.toHtmlEscaped()));
    }
}
