/*
 * Builds the modal about window for one skin, with every widget at fixed pixel positions: a white
 * panel of label rows, an optional picture and icon, and two rows that act as links. TSkinAbout
 * carries copies of the skin's texts into the dialog. FormShow fills the rows each time the window
 * is shown, and FitDescription then grows the window for a wrapped description and centres it
 * again. Presses on the contact and web site labels are caught in eventFilter and passed to the
 * link opener; by default that is OpenSkinLink, which lets only what SkinLinkUrl accepts through
 * to the desktop.
 */
#include "app/FrmAboutThisSkin.h"

#include "skins/DexelSkin.h"
#include "raster/JpegLoader.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

#include <algorithm>
#include <utility>

// Copies the six general fields one by one; nothing else of the skin reaches the dialog.
TSkinAbout TSkinAbout::FromSkin(const TDexelSkin& skin)
{
    TSkinAbout about;
    about.SkinName = skin.SkinName;
    about.Author = skin.Author;
    about.Description = skin.Description;
    about.Contact = skin.Contact;
    about.WebSite = skin.WebSite;
    about.Version = skin.Version;
    return about;
}

QUrl SkinLinkUrl(const QString& target)
{
    const QString text = target.trimmed();
    if (text.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        // A bare "mailto:" still opens an empty message.
        return QUrl(text);
    }
    // Only non-mailto text gets here, so an empty or all-blank target yields an empty URL.
    if (text.isEmpty()) return {};
    QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) return {};
    return url;
}

// An empty URL from SkinLinkUrl is the only sign of a refused text, and then nothing is opened.
void OpenSkinLink(const QString& target)
{
    const QUrl url = SkinLinkUrl(target);
    if (!url.isEmpty()) QDesktopServices::openUrl(url);
}

namespace {

// Values start at x 83 and end before the picture at x 209.
constexpr int kValueWidth = 209 - 83 - 2;
// A description longer than this scrolls.
constexpr int kMaxDescriptionLines = 8;

// The plain text format keeps a skin text that contains tags from being read as rich text.
QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y)
{
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The underline, blue text and hand pointer only mark the label as a link; the press itself is
// handled in the dialog's eventFilter.
void MakeLink(QLabel* label)
{
    QFont f = label->font();
    f.setUnderline(true);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(p);
    label->setCursor(Qt::PointingHandCursor);
}

} // namespace

// The window is 384 by 216 with 11-pixel text. Every value reads "---" until FormShow fills it.
TfrmAboutThisSkin::TfrmAboutThisSkin(const TSkinAbout& skin, const QString& programFolder, TLinkOpener openLink,
                                     TScreenCursorFn setCursor, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_skin(skin)
    , m_openLink(std::move(openLink))
    , m_setCursor(setCursor)
{
    setWindowTitle(QCoreApplication::translate("TfrmAboutThisSkin", "关于此皮肤"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setFixedSize(384, 216);
    QFont dialogFont = font();
    dialogFont.setPixelSize(11);
    setFont(dialogFont);

    cmdOk = new QPushButton(QCoreApplication::translate("TfrmAboutThisSkin", "确定"), this);
    cmdOk->setGeometry(154, 186, 75, 21);
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmAboutThisSkin::cmdOkClick);

    auto* panel = new QFrame(this);
    panel->setGeometry(6, 7, 372, 172);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(white);
    Panel1 = panel;

    Image1 = new QLabel(Panel1);
    Image1->setGeometry(209, 3, 162, 113);
    // The picture only decorates; without it the panel stays white.
    const QImage picture = LoadJpegFile(QDir(programFolder).filePath(PictureFile()));
    // The picture is scaled to fit 162 by 113 with its aspect ratio kept, so one side may come out
    // smaller than its label.
    if (!picture.isNull())
        Image1->setPixmap(QPixmap::fromImage(picture.scaled(162, 113, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    Image4 = new QLabel(Panel1);
    Image4->setGeometry(9, 11, 32, 32);
    const QString icon = QDir(programFolder).filePath(QStringLiteral("AppTray.ico"));
    // The icon is loaded only when its file exists; otherwise the label stays empty.
    if (QFileInfo::exists(icon)) Image4->setPixmap(QIcon(icon).pixmap(32, 32));

    ProductName = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "关于此皮肤"), 49, 11);
    QFont title(QStringLiteral("Verdana"));
    title.setPixelSize(14);
    title.setBold(true);
    ProductName->setFont(title);
    // adjustSize runs after the bold 14-pixel font is set, so the title is not clipped to the
    // label's first size.
    ProductName->adjustSize();

    Label1 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "名称:"), 11, 65);
    lblName = MakeLabel(Panel1, QStringLiteral("---"), 83, 65);
    Label2 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "作者:"), 11, 81);
    lblAuthor = MakeLabel(Panel1, QStringLiteral("---"), 83, 81);
    Label3 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "描述:"), 11, 97);
    // The description label goes into a scroll area instead of being made with MakeLabel;
    // setWidget makes the area its parent.
    DescriptionArea = new QScrollArea(Panel1);
    DescriptionArea->setFrameShape(QFrame::NoFrame);
    DescriptionArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DescriptionArea->setWidgetResizable(true);
    DescriptionArea->viewport()->setAutoFillBackground(false);
    lblDescription = new QLabel(QStringLiteral("---"));
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->setAutoFillBackground(false);
    DescriptionArea->setWidget(lblDescription);
    // The area starts one row high, the height of Label3, until FitDescription measures the text.
    DescriptionArea->setGeometry(83, 97, kValueWidth, Label3->sizeHint().height());
    Label4 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "联系:"), 11, 113);
    lblContact = MakeLabel(Panel1, QStringLiteral("---"), 83, 113);
    Label5 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "网站:"), 11, 129);
    lblWebSite = MakeLabel(Panel1, QStringLiteral("---"), 83, 129);
    Label6 = MakeLabel(Panel1, QCoreApplication::translate("TfrmAboutThisSkin", "版本:"), 11, 145);
    lblVersion = MakeLabel(Panel1, QStringLiteral("---"), 83, 145);
    MakeLink(lblContact);
    MakeLink(lblWebSite);
    // These filters route presses on the two link labels to eventFilter.
    lblContact->installEventFilter(this);
    lblWebSite->installEventFilter(this);

    auto* cursors = new TSmallWindowCursor(setCursor, this);
    cursors->Watch(this, TSmallWindowCursor::Normal);
    cursors->Watch(Panel1, TSmallWindowCursor::Normal);
    // The two link labels are left out of this list and are watched as controls below.
    for (QLabel* label : {Image1, Image4, ProductName, Label1, lblName, Label2, lblAuthor, Label3, lblDescription,
                          Label4, Label5, Label6, lblVersion})
        cursors->Watch(label, TSmallWindowCursor::Normal);
    cursors->Watch(cmdOk, TSmallWindowCursor::Control);
    // Pressing a link sets the pressed pointer in the link's own handler.
    cursors->Watch(lblContact, TSmallWindowCursor::Control);
    cursors->Watch(lblWebSite, TSmallWindowCursor::Control);

    // The window is centred on the available area of the primary screen; with no screen it stays
    // where it was placed.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAboutThisSkin::showEvent(QShowEvent* event)
{
    // FormShow runs before the base show, so the texts and sizes are in place when the window
    // appears. It runs again on every show.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmAboutThisSkin::FormShow()
{
    // Each value label is sized to its text and then capped at 124 pixels, so a text 200 pixels
    // wide is cut off at 124.
    const auto fill = [](QLabel* label, const QString& text) {
        label->setText(text);
        label->adjustSize();
        label->resize(std::min(label->width(), kValueWidth), label->height());
    };
    fill(lblName, m_skin.SkinName);
    fill(lblAuthor, m_skin.Author);
    // The description does not go through fill: its scroll area sets its width and FitDescription
    // sets its height.
    lblDescription->setText(m_skin.Description);
    fill(lblContact, m_skin.Contact);
    fill(lblWebSite, m_skin.WebSite);
    fill(lblVersion, QString::number(m_skin.Version));
    FitDescription();
}

void TfrmAboutThisSkin::FitDescription()
{
    const int line = Label3->sizeHint().height();
    // heightForWidth gives the wrapped height at 124 pixels. Taking the max with one line keeps a
    // full row even for an empty description.
    const int needed = std::max(line, lblDescription->heightForWidth(kValueWidth));
    // With a 13-pixel line and a description that wraps to 30 pixels, shown is 30 and extra is 17.
    // The contact, web site and version rows then move to 130, 146 and 162, and the window becomes
    // 233 high. Beyond 8 lines, 104 pixels in this case, the area stops growing and scrolls.
    const int shown = std::min(needed, kMaxDescriptionLines * line);
    // Measured against the first layout, so showing the window again moves nothing twice.
    const int extra = shown - line;
    DescriptionArea->setGeometry(83, 97, kValueWidth, shown);
    // Each y value is paired with the label and value of one row, in the order of the array below.
    const int rows[] = {113, 113, 129, 129, 145, 145};
    QLabel* below[] = {Label4, lblContact, Label5, lblWebSite, Label6, lblVersion};
    for (int i = 0; i < 6; ++i)
        below[i]->move(below[i]->x(), rows[i] + extra);
    Panel1->resize(372, 172 + extra);
    cmdOk->move(154, 186 + extra);
    // The size must be fixed again, because the constructor fixed it at the base height.
    setFixedSize(384, 216 + extra);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmAboutThisSkin::cmdOkClick()
{
    // The pressed pointer is set before closing; with no cursor function only the close happens.
    if (m_setCursor) m_setCursor(CursorId::Down);
    close();
}

void TfrmAboutThisSkin::lblContactMouseDown()
{
    if (m_setCursor) m_setCursor(CursorId::Down);
    // The contact is always prefixed with mailto, so it counts as mail even when it looks like a
    // web address.
    if (m_openLink) m_openLink(QStringLiteral("mailto:") + m_skin.Contact);
}

void TfrmAboutThisSkin::lblWebSiteMouseDown()
{
    if (m_setCursor) m_setCursor(CursorId::Down);
    if (m_openLink) m_openLink(m_skin.WebSite);
}

bool TfrmAboutThisSkin::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the press, so the label does nothing more with it. Every other event
    // and every other watched object goes to the base filter.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == lblContact) {
            lblContactMouseDown();
            return true;
        }
        if (watched == lblWebSite) {
            lblWebSiteMouseDown();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
