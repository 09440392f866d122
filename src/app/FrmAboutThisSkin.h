#pragma once

#include "app/SmallWindowCursor.h"

#include <QDialog>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class TDexelSkin;

// The general information of a skin as the about window shows it.
struct TSkinAbout {
    QString SkinName;
    QString Author;
    QString Description;
    QString Contact;
    QString WebSite;
    qint32 Version = 1;

    static TSkinAbout FromSkin(const TDexelSkin& skin);
};

// Hands a link text to the desktop ("mailto:someone@x", "https://x").
using TLinkOpener = std::function<void(const QString& target)>;

// The desktop's opener, limited to what a skin may sensibly point at: web
// pages and mail. Skins arrive in packages from anywhere, so their texts
// must not be able to start local programs or open local files.
void OpenSkinLink(const QString& target);
// What OpenSkinLink would hand to the desktop; empty when it refuses.
QUrl SkinLinkUrl(const QString& target);

// "关于此皮肤": name, author, description, contact, web site and version of
// the current skin. Modal; frees itself when closed.
class TfrmAboutThisSkin : public QDialog {
    Q_OBJECT

public:
    // The decorative picture, relative to the program folder.
    static QString PictureFile() { return QStringLiteral("img/aboutSkin.jpg"); }

    TfrmAboutThisSkin(const TSkinAbout& skin, const QString& programFolder, TLinkOpener openLink = OpenSkinLink,
                      TScreenCursorFn setCursor = {}, QWidget* parent = nullptr);

    QPushButton* cmdOk = nullptr;
    QWidget* Panel1 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblName = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblAuthor = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblContact = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblWebSite = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* lblVersion = nullptr;
    // Holds lblDescription, wrapped over as many lines as it needs; a very
    // long description scrolls instead of growing the window without end.
    QScrollArea* DescriptionArea = nullptr;

    void FormShow();
    void cmdOkClick();
    void lblContactMouseDown();
    void lblWebSiteMouseDown();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Grows the window for a description of more than one line and moves
    // the rows below it down.
    void FitDescription();

    TSkinAbout m_skin;
    TLinkOpener m_openLink;
    TScreenCursorFn m_setCursor;
};
