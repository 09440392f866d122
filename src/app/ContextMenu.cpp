#include "app/ContextMenu.h"

#include "app/WaitCursor.h"
#include "protractor/ProtractorGeometry.h"
#include "protractor/ProtractorState.h"
#include "settings/DexelOptions.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// A small globe for "访问网站".
QIcon webLinkIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(70, 140, 220));
    p.setPen(QPen(QColor(20, 60, 130), 1.0));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255), 1.0));
    p.drawEllipse(QRectF(5.0, 1.5, 6, 13));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.end();
    return QIcon(pixmap);
}

} // namespace

TContextMenu::TContextMenu(TDexelOptions& options, TMeasurements& units, TProtractorState& state,
                           std::unique_ptr<TSkinList>& skins, const TProgramPaths& paths, IContextMenuHost& host,
                           QWidget* parent)
    : QMenu(parent), m_options(options), m_units(units), m_state(state), m_skins(skins),
      m_paths(paths), m_host(host)
{
    setObjectName(QStringLiteral("PopupMenu1"));

    m_unitsMenu = addSubmenu(this, QStringLiteral("mnuUnits"), QStringLiteral("单位"));

    m_skinsMenu = addSubmenu(this, QStringLiteral("mnuSkins"), QStringLiteral("皮肤"));
    QMenu* quality = addSubmenu(m_skinsMenu, QStringLiteral("mnuQuality"), QStringLiteral("皮肤质量"));
    auto* qualityGroup = new QActionGroup(this);
    m_low = addNamed(quality, QStringLiteral("mnuLow"), QStringLiteral("低"), true);
    m_high = addNamed(quality, QStringLiteral("mnuHigh"), QStringLiteral("高"), true);
    qualityGroup->addAction(m_low);
    qualityGroup->addAction(m_high);
    connect(m_low, &QAction::triggered, this, [this] { SetQuality(false); });
    connect(m_high, &QAction::triggered, this, [this] { SetQuality(true); });
    m_skinsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator4"));
    m_skinGroup = new QActionGroup(this);
    m_defaultSkin = addNamed(m_skinsMenu, QStringLiteral("mnuDefaultSkin"), QStringLiteral("基础皮肤"), true);
    m_defaultSkin->setData(0);
    m_skinGroup->addAction(m_defaultSkin);
    connect(m_defaultSkin, &QAction::triggered, this, [this] { SelectSkin(0); });
    m_separator3 = m_skinsMenu->addSeparator();
    m_separator3->setObjectName(QStringLiteral("mnuSeparator3"));
    m_aboutThisSkin = addNamed(m_skinsMenu, QStringLiteral("mnuAboutThisSkin"), QStringLiteral("关于此皮肤"));
    connect(m_aboutThisSkin, &QAction::triggered, this, [this] { m_host.ShowAboutThisSkin(); });
    m_moreSkins = addNamed(m_skinsMenu, QStringLiteral("MoreSkins1"), QStringLiteral("获取更多皮肤"));
    connect(m_moreSkins, &QAction::triggered, this, [this] { m_host.OpenWebLink(QStringLiteral("getskins")); });

    QMenu* optionsMenu = addSubmenu(this, QStringLiteral("mnuOptions"), QStringLiteral("选项"));
    m_stayOnTop = addNamed(optionsMenu, QStringLiteral("mnuStayOnTop"), QStringLiteral("总在最上面"), true);
    connect(m_stayOnTop, &QAction::triggered, this, [this](bool on) { SetStayOnTop(on); });
    m_colorBars = addNamed(optionsMenu, QStringLiteral("mnuThinColorBars"), QStringLiteral("细颜色条"), true);
    connect(m_colorBars, &QAction::triggered, this, [this](bool on) { SetColorBars(on); });
    m_tooltips = addNamed(optionsMenu, QStringLiteral("mnuShowTooltips"), QStringLiteral("显示工具提示"), true);
    connect(m_tooltips, &QAction::triggered, this, [this](bool on) { SetTooltips(on); });
    m_runAtStart = addNamed(optionsMenu, QStringLiteral("mnuRunatStartUp"), QStringLiteral("开机时运行"), true);
    connect(m_runAtStart, &QAction::triggered, this, [this](bool on) { SetRunAtStart(on); });
    m_hideSplash = addNamed(optionsMenu, QStringLiteral("mnuHideSplash"), QStringLiteral("隐藏初始屏幕"), true);
    connect(m_hideSplash, &QAction::triggered, this, [this](bool on) { SetHideSplash(on); });
    optionsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator"));
    m_transparency = addNamed(optionsMenu, QStringLiteral("mnuTransparency"), QStringLiteral("透明度"));
    connect(m_transparency, &QAction::triggered, this, [this] { m_host.ShowTransparency(); });
    m_magnifier = addNamed(optionsMenu, QStringLiteral("mnuMagnifier"), QStringLiteral("放大镜"));
    connect(m_magnifier, &QAction::triggered, this, [this] { m_host.LaunchMagnifier(); });
    QAction* center = addNamed(optionsMenu, QStringLiteral("mnuCenterOnScreen"), QStringLiteral("在屏幕中心"));
    connect(center, &QAction::triggered, this, [this] { CenterOnScreen(); });
    optionsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator2"));
    m_help = addNamed(optionsMenu, QStringLiteral("mnuHelp"), QStringLiteral("帮助"));
    connect(m_help, &QAction::triggered, this, [this] { m_host.ShowHelp(); });
    m_webLink = addNamed(optionsMenu, QStringLiteral("mnuWebLink"), QStringLiteral("访问网站"));
    m_webLink->setIcon(webLinkIcon());
    connect(m_webLink, &QAction::triggered, this, [this] { m_host.OpenWebLink(QString()); });

    addSeparator()->setObjectName(QStringLiteral("mnuSeparator5"));
    m_sticky = addNamed(this, QStringLiteral("mnuStickyAngle"), QStringLiteral("粘性角度"), true);
    connect(m_sticky, &QAction::triggered, this, [this](bool on) { SetStickyAngle(on); });
    m_link = addNamed(this, QStringLiteral("mnuLinkAngles"), QStringLiteral("链角度"), true);
    connect(m_link, &QAction::triggered, this, [this](bool on) { SetLinkAngles(on); });
    QAction* swap = addNamed(this, QStringLiteral("mnuSwapAngles"), QStringLiteral("交换角度"));
    connect(swap, &QAction::triggered, this, [this] { SwapAngles(); });
    addSeparator()->setObjectName(QStringLiteral("mnuSeparator1"));
    QAction* exitItem = addNamed(this, QStringLiteral("mnuExit"), QStringLiteral("退出"));
    connect(exitItem, &QAction::triggered, this, [this] { m_host.CloseForGood(); });
    m_open = addNamed(this, QStringLiteral("mnuOpen"), QStringLiteral("显示量角器"));
    setDefaultAction(m_open);
    m_open->setVisible(false);
    connect(m_open, &QAction::triggered, this, [this] { m_host.RestoreFromTray(); });

    RebuildUnitsMenu();
    RebuildSkinsMenu();
    RefreshItems();

    connect(this, &QMenu::aboutToShow, this, &TContextMenu::PopupMenu1Popup);
}

TContextMenu::~TContextMenu() = default;

QAction* TContextMenu::Item(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* TContextMenu::addNamed(QMenu* menu, const QString& name, const QString& caption, bool checkable)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
}

QMenu* TContextMenu::addSubmenu(QMenu* menu, const QString& name, const QString& caption)
{
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(name);
    submenu->menuAction()->setObjectName(name);
    return submenu;
}

void TContextMenu::enableFor(QAction* item, TMenuCommand command)
{
    item->setEnabled(m_host.Supports(command));
}

void TContextMenu::RebuildUnitsMenu()
{
    m_unitsMenu->clear();
    delete m_unitGroup;
    m_unitGroup = new QActionGroup(this);

    m_customUnits = addNamed(m_unitsMenu, QStringLiteral("mnuCustomUnits"), QStringLiteral("校准单位"));
    m_customUnits->setData(-1);
    enableFor(m_customUnits, TMenuCommand::CustomUnits);
    connect(m_customUnits, &QAction::triggered, this, [this] { ChooseUnit(-1); });

    m_zeroAngle = addNamed(m_unitsMenu, QStringLiteral("mnuZeroAngle"), QStringLiteral("设置零角"), true);
    m_zeroAngle->setData(-2);
    // Follows the zero offset actually in force, so that choosing it always
    // does what its check mark promises.
    m_zeroAngle->setChecked(m_state.ZeroAngle != 0.0f);
    connect(m_zeroAngle, &QAction::triggered, this, [this](bool on) { SetZeroAngle(on); });

    m_unitsMenu->addSeparator();
    for (int i = 0; i < m_units.UnitsCount(); ++i) {
        QAction* item = addNamed(m_unitsMenu, QStringLiteral("mnuUnit%1").arg(i), m_units.Name(i), true);
        item->setData(i);
        m_unitGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { ChooseUnit(i); });
    }
    syncUnitChecks();
}

void TContextMenu::RebuildSkinsMenu()
{
    // The skin items of the last build sit between "基础皮肤" and mnuSeparator3.
    const QList<QAction*> items = m_skinsMenu->actions();
    const qsizetype first = items.indexOf(m_defaultSkin) + 1;
    const qsizetype end = items.indexOf(m_separator3);
    for (qsizetype i = first; i < end; ++i) {
        m_skinsMenu->removeAction(items[i]);
        delete items[i];
    }

    if (!m_skins) return;
    for (int i = 1; i < m_skins->SkinNames.size(); ++i) {
        auto* item = new QAction(m_skins->SkinNames[i], m_skinsMenu);
        item->setObjectName(QStringLiteral("mnuSkin%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        m_skinGroup->addAction(item);
        m_skinsMenu->insertAction(m_separator3, item);
        connect(item, &QAction::triggered, this, [this, i] { SelectSkin(i); });
    }
    syncSkinChecks();
}

void TContextMenu::syncUnitChecks()
{
    for (QAction* item : m_unitGroup->actions()) item->setChecked(item->data().toInt() == m_units.SelectedUnit());
}

void TContextMenu::syncSkinChecks()
{
    // An index outside the list leaves the default skin's item checked:
    // that is the skin the list falls back to.
    const int selected = m_skins && m_skins->SelectedIndex >= 0 && m_skins->SelectedIndex < m_skins->SkinNames.size()
                             ? m_skins->SelectedIndex
                             : 0;
    for (QAction* item : m_skinGroup->actions()) item->setChecked(item->data().toInt() == selected);
}

void TContextMenu::RefreshItems()
{
    m_low->setChecked(!m_options.Quality);
    m_high->setChecked(m_options.Quality);
    m_stayOnTop->setChecked(m_options.StayOnTop);
    m_colorBars->setChecked(m_options.ColorBars);
    m_tooltips->setChecked(m_options.Tooltips);
    m_runAtStart->setChecked(m_options.RunAtStart);
    m_hideSplash->setChecked(m_options.HideSplash);
    m_sticky->setChecked(m_options.StickyAngle);
    m_link->setChecked(m_options.LinkAngles);
    m_zeroAngle->setChecked(m_state.ZeroAngle != 0.0f);
    syncUnitChecks();
    syncSkinChecks();

    enableFor(m_customUnits, TMenuCommand::CustomUnits);
    enableFor(m_aboutThisSkin, TMenuCommand::AboutThisSkin);
    enableFor(m_moreSkins, TMenuCommand::MoreSkins);
    enableFor(m_transparency, TMenuCommand::Transparency);
    enableFor(m_magnifier, TMenuCommand::Magnifier);
    enableFor(m_help, TMenuCommand::Help);
    enableFor(m_webLink, TMenuCommand::WebSite);
    enableFor(m_runAtStart, TMenuCommand::RunAtStart);
    m_open->setVisible(m_host.HiddenInTray());
}

void TContextMenu::PopupMenu1Popup()
{
    if (!m_skins || m_skins->SkinFolderChanged()) {
        m_skins = std::make_unique<TSkinList>(m_paths.SkinFolders(), m_options.skinPath, m_paths.DefaultSkinFile());
        RebuildSkinsMenu();
        // The new list loaded its own current skin object; whatever drew or
        // hit-tested the old one must move to it, even when it is the same skin.
        m_host.RebuildLayers();
    }
    if (m_skins && m_skins->CurrentSkin) {
        m_skins->CurrentSkin->SlideAColorIndex = m_options.SelectedSlideAColor;
        m_skins->CurrentSkin->SlideBColorIndex = m_options.SelectedSlideBColor;
    }
    RefreshItems();
}

void TContextMenu::ChooseUnit(int tag)
{
    if (tag == -1) {
        ShowCustomUnitsDialog();
    } else if (tag == -2) {
        // Reached from the item (already toggled) or from elsewhere by tag.
        if (sender() != m_zeroAngle) m_zeroAngle->setChecked(!m_zeroAngle->isChecked());
        SetZeroAngle(m_zeroAngle->isChecked());
    } else if (tag >= 0) {
        TWaitCursor wait;
        m_units.SelectUnit(tag);
        m_state.SceneDirty = true;
        // The mark follows what the catalogue took, not merely what was clicked.
        syncUnitChecks();
    }
}

void TContextMenu::SetZeroAngle(bool on)
{
    m_zeroAngle->setChecked(on);
    m_state.ZeroAngle = on ? NormalizeAngle(NormalizeAngle(m_state.AngleB) - NormalizeAngle(m_state.AngleA)) : 0.0f;
    m_state.SceneDirty = true;
}

void TContextMenu::ShowCustomUnitsDialog()
{
    if (m_host.Supports(TMenuCommand::CustomUnits)) m_host.ShowCustomUnitsDialog();
}

void TContextMenu::SelectSkin(int index)
{
    TWaitCursor wait;
    if (m_skins) {
        m_skins->SelectSkinIndex(index);
        if (m_skins->SelectedIndex >= 0 && m_skins->SelectedIndex < m_skins->SkinPaths.size())
            m_options.skinPath = m_skins->SkinPaths[m_skins->SelectedIndex];
        m_options.Save();
    }
    // Marks what the list holds now: a skin that failed to load leaves the
    // previous one current and checked.
    syncSkinChecks();
    m_host.RebuildLayers();
}

void TContextMenu::SetQuality(bool high)
{
    m_options.Quality = high;
    m_options.Save();
    (high ? m_high : m_low)->setChecked(true);
    m_host.RebuildLayers();
}

void TContextMenu::SetStayOnTop(bool on)
{
    m_options.StayOnTop = on;
    m_options.Save();
    m_stayOnTop->setChecked(on);
    m_host.ApplyStayOnTop();
    m_state.SceneDirty = true;
}

void TContextMenu::SetColorBars(bool on)
{
    m_options.ColorBars = on;
    m_options.Save();
    m_colorBars->setChecked(on);
    m_host.RebuildLayers();
}

void TContextMenu::SetTooltips(bool on)
{
    m_options.Tooltips = on;
    m_options.Save();
    m_tooltips->setChecked(on);
}

void TContextMenu::SetRunAtStart(bool on)
{
    m_options.RunAtStart = on;
    m_options.Save();
    m_runAtStart->setChecked(on);
    if (m_host.Supports(TMenuCommand::RunAtStart)) m_host.SetRunAtStart(on);
}

void TContextMenu::SetHideSplash(bool on)
{
    m_options.HideSplash = on;
    m_options.Save();
    m_hideSplash->setChecked(on);
}

void TContextMenu::SetStickyAngle(bool on)
{
    m_options.StickyAngle = on;
    m_options.Save();
    m_sticky->setChecked(on);
}

void TContextMenu::SetLinkAngles(bool on)
{
    m_options.LinkAngles = on;
    m_options.Save();
    m_link->setChecked(on);
}

void TContextMenu::SwapAngles()
{
    m_state.SwapAngles();
    m_state.SceneDirty = true;
}

void TContextMenu::CenterOnScreen()
{
    m_state.CenterOnScreen(m_host.PrimaryScreenRect());
    m_state.SceneDirty = true;
    m_zeroAngle->setChecked(false);
}
