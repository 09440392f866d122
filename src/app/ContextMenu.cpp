/*
 * Builds the protractor's popup menu once in the constructor, then keeps it in step in two ways.
 * The commands object's change listener refreshes the check marks or rebuilds the units or skins
 * part, and aboutToShow rescans the skins and refreshes everything. Unit and skin items carry
 * their index as data, which the sync methods compare with the selected index. The menu holds
 * references to the commands object and its window, so both must outlive it.
 */
#include "app/ContextMenu.h"

#include "protractor/ProtractorState.h"
#include "skins/SkinList.h"
#include "units/Measurements.h"

#include <QCoreApplication>
#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace {

// A small globe for "访问网站".
QIcon webLinkIcon()
{
    // A 16x16 globe on a transparent ground: a blue disc, a narrower ellipse as the meridian and a
    // horizontal line as the equator.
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

TContextMenu::TContextMenu(TProtractorCommands& commands, QWidget* parent)
    : QMenu(parent)
    , m_commands(commands)
    , m_window(commands.Window())
{
    setObjectName(QStringLiteral("PopupMenu1"));

    m_unitsMenu = AddSubmenu(this, QStringLiteral("mnuUnits"), QCoreApplication::translate("TContextMenu", "单位"));

    m_skinsMenu = AddSubmenu(this, QStringLiteral("mnuSkins"), QCoreApplication::translate("TContextMenu", "皮肤"));
    QMenu* quality = AddSubmenu(m_skinsMenu, QStringLiteral("mnuQuality"),
                                QCoreApplication::translate("TContextMenu", "皮肤质量"));
    // The group makes "低" and "高" exclusive. Each sets Quality to a fixed value rather than
    // toggling it, and RefreshItems sets both from the stored option.
    auto* qualityGroup = new QActionGroup(this);
    m_low = AddNamed(quality, QStringLiteral("mnuLow"), QCoreApplication::translate("TContextMenu", "低"), true);
    m_high = AddNamed(quality, QStringLiteral("mnuHigh"), QCoreApplication::translate("TContextMenu", "高"), true);
    qualityGroup->addAction(m_low);
    qualityGroup->addAction(m_high);
    connect(m_low, &QAction::triggered, this, [this] { m_commands.SetOption(TOption::Quality, false); });
    connect(m_high, &QAction::triggered, this, [this] { m_commands.SetOption(TOption::Quality, true); });
    m_skinsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator4"));
    m_skinGroup = new QActionGroup(this);
    m_defaultSkin = AddNamed(m_skinsMenu, QStringLiteral("mnuDefaultSkin"),
                             QCoreApplication::translate("TContextMenu", "基础皮肤"), true);
    // Tag 0 stands for the list's first skin, which the rebuild loop skips. It is also the tag
    // SyncSkinChecks falls back to.
    m_defaultSkin->setData(0);
    m_skinGroup->addAction(m_defaultSkin);
    connect(m_defaultSkin, &QAction::triggered, this, [this] { m_commands.SelectSkin(0); });
    // This separator is kept as an end marker. RebuildSkinsMenu inserts skin items before it and
    // removes whatever lies between the default skin item and it.
    m_separator3 = m_skinsMenu->addSeparator();
    m_separator3->setObjectName(QStringLiteral("mnuSeparator3"));
    m_aboutThisSkin = AddNamed(m_skinsMenu, QStringLiteral("mnuAboutThisSkin"),
                               QCoreApplication::translate("TContextMenu", "关于此皮肤"));
    connect(m_aboutThisSkin, &QAction::triggered, this, [this] { m_commands.ShowAboutThisSkin(); });
    m_moreSkins = AddNamed(m_skinsMenu, QStringLiteral("MoreSkins1"),
                           QCoreApplication::translate("TContextMenu", "获取更多皮肤"));
    connect(m_moreSkins, &QAction::triggered, this, [this] { m_commands.OpenWebLink(QStringLiteral("getskins")); });

    QMenu* optionsMenu = AddSubmenu(this, QStringLiteral("mnuOptions"),
                                    QCoreApplication::translate("TContextMenu", "选项"));
    AddOption(optionsMenu, QStringLiteral("mnuStayOnTop"), QCoreApplication::translate("TContextMenu", "总在最上面"),
              TOption::StayOnTop);
    AddOption(optionsMenu, QStringLiteral("mnuThinColorBars"), QCoreApplication::translate("TContextMenu", "细颜色条"),
              TOption::ColorBars);
    AddOption(optionsMenu, QStringLiteral("mnuShowTooltips"),
              QCoreApplication::translate("TContextMenu", "显示工具提示"), TOption::Tooltips);
    // Kept apart from the other options because its item is greyed when the window does not
    // support the command.
    m_runAtStart = AddOption(optionsMenu, QStringLiteral("mnuRunatStartUp"),
                             QCoreApplication::translate("TContextMenu", "开机时运行"), TOption::RunAtStart);
    AddOption(optionsMenu, QStringLiteral("mnuHideSplash"), QCoreApplication::translate("TContextMenu", "隐藏初始屏幕"),
              TOption::HideSplash);
    optionsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator"));
    m_transparency = AddNamed(optionsMenu, QStringLiteral("mnuTransparency"),
                              QCoreApplication::translate("TContextMenu", "透明度"));
    connect(m_transparency, &QAction::triggered, this, [this] { m_commands.ShowTransparency(); });
    m_magnifier = AddNamed(optionsMenu, QStringLiteral("mnuMagnifier"),
                           QCoreApplication::translate("TContextMenu", "放大镜"));
    connect(m_magnifier, &QAction::triggered, this, [this] { m_commands.LaunchMagnifier(); });
    QAction* center = AddNamed(optionsMenu, QStringLiteral("mnuCenterOnScreen"),
                               QCoreApplication::translate("TContextMenu", "在屏幕中心"));
    connect(center, &QAction::triggered, this, [this] { m_commands.CenterOnScreen(); });
    optionsMenu->addSeparator()->setObjectName(QStringLiteral("mnuSeparator2"));
    m_help = AddNamed(optionsMenu, QStringLiteral("mnuHelp"), QCoreApplication::translate("TContextMenu", "帮助"));
    connect(m_help, &QAction::triggered, this, [this] { m_commands.ShowHelp(); });
    m_webLink = AddNamed(optionsMenu, QStringLiteral("mnuWebLink"),
                         QCoreApplication::translate("TContextMenu", "访问网站"));
    m_webLink->setIcon(webLinkIcon());
    connect(m_webLink, &QAction::triggered, this, [this] { m_commands.OpenWebLink(QString()); });

    addSeparator()->setObjectName(QStringLiteral("mnuSeparator5"));
    AddOption(this, QStringLiteral("mnuStickyAngle"), QCoreApplication::translate("TContextMenu", "粘性角度"),
              TOption::StickyAngle);
    AddOption(this, QStringLiteral("mnuLinkAngles"), QCoreApplication::translate("TContextMenu", "链角度"),
              TOption::LinkAngles);
    QAction* swap = AddNamed(this, QStringLiteral("mnuSwapAngles"),
                             QCoreApplication::translate("TContextMenu", "交换角度"));
    connect(swap, &QAction::triggered, this, [this] { m_commands.SwapAngles(); });
    QAction* corner = AddNamed(this, QStringLiteral("mnuFitCorner"), tr("拟合角"));
    connect(corner, &QAction::triggered, this, [this] { m_commands.FitCorner(); });
    addSeparator()->setObjectName(QStringLiteral("mnuSeparator1"));
    QAction* exitItem = AddNamed(this, QStringLiteral("mnuExit"), QCoreApplication::translate("TContextMenu", "退出"));
    connect(exitItem, &QAction::triggered, this, [this] { m_commands.Quit(); });
    // The default action, hidden until RefreshItems finds the window hidden in the tray.
    m_open = AddNamed(this, QStringLiteral("mnuOpen"), QCoreApplication::translate("TContextMenu", "显示量角器"));
    setDefaultAction(m_open);
    m_open->setVisible(false);
    connect(m_open, &QAction::triggered, this, [this] { m_commands.RestoreFromTray(); });

    // This order is needed. RefreshItems and the sync methods use m_unitGroup and m_zeroAngle,
    // which only RebuildUnitsMenu creates, so the rebuilds must come first.
    RebuildUnitsMenu();
    RebuildSkinsMenu();
    RefreshItems();

    // The listener is the only way catalogue and skin-list changes reach the menu while it is
    // closed.
    m_commands.SetChangeListener([this](TCommandChange change) {
        switch (change) {
        case TCommandChange::Checks: RefreshItems(); break;
        case TCommandChange::UnitCatalogue: RebuildUnitsMenu(); break;
        case TCommandChange::SkinList: RebuildSkinsMenu(); break;
        }
    });
    connect(this, &QMenu::aboutToShow, this, &TContextMenu::PopupMenu1Popup);
}

TContextMenu::~TContextMenu()
{
    // Clears the listener so that the commands object no longer holds a lambda capturing this once
    // the menu is gone.
    m_commands.SetChangeListener({});
}

// findChild searches recursively, so items inside submenus are found too.
QAction* TContextMenu::Item(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* TContextMenu::AddNamed(QMenu* menu, const QString& name, const QString& caption, bool checkable)
{
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
}

QAction* TContextMenu::AddOption(QMenu* menu, const QString& name, const QString& caption, TOption option)
{
    QAction* item = AddNamed(menu, name, caption, true);
    // triggered(bool) delivers the new check state, which is stored as the option. The pair is
    // remembered so that RefreshItems can set the check from the stored value later.
    connect(item, &QAction::triggered, this, [this, option](bool on) { m_commands.SetOption(option, on); });
    m_optionItems.emplace_back(item, option);
    return item;
}

QMenu* TContextMenu::AddSubmenu(QMenu* menu, const QString& name, const QString& caption)
{
    QMenu* submenu = menu->addMenu(caption);
    submenu->setObjectName(name);
    // The submenu's own item gets the same name, so it too can be asked for by name.
    submenu->menuAction()->setObjectName(name);
    return submenu;
}

void TContextMenu::EnableFor(QAction* item, TWindowCommand command)
{
    // Greyed rather than hidden, so the menu keeps its shape when the window lacks the command.
    item->setEnabled(m_window.Supports(command));
}

void TContextMenu::RebuildUnitsMenu()
{
    // The old group is deleted and a fresh one made, so no unit item from an earlier build stays
    // in the radio group.
    m_unitsMenu->clear();
    delete m_unitGroup;
    m_unitGroup = new QActionGroup(this);

    m_customUnits = AddNamed(m_unitsMenu, QStringLiteral("mnuCustomUnits"),
                             QCoreApplication::translate("TContextMenu", "校准单位"));
    // Negative tags keep these two items apart from unit items, which are tagged 0 and up.
    m_customUnits->setData(-1);
    EnableFor(m_customUnits, TWindowCommand::CustomUnits);
    connect(m_customUnits, &QAction::triggered, this, [this] { m_commands.ShowCustomUnitsDialog(); });

    m_zeroAngle = AddNamed(m_unitsMenu, QStringLiteral("mnuZeroAngle"),
                           QCoreApplication::translate("TContextMenu", "设置零角"), true);
    m_zeroAngle->setData(-2);
    // Follows the zero offset actually in force, so that choosing it always
    // does what its check mark promises.
    m_zeroAngle->setChecked(m_commands.State().ZeroAngle != 0.0f);
    connect(m_zeroAngle, &QAction::triggered, this, [this](bool on) { m_commands.SetZeroAngle(on); });

    m_unitsMenu->addSeparator();
    const TMeasurements& units = m_commands.Units();
    for (int i = 0; i < units.UnitsCount(); ++i) {
        // A unit's index is both its name suffix and its data: unit 2 becomes "mnuUnit2" with data
        // 2.
        QAction* item = AddNamed(m_unitsMenu, QStringLiteral("mnuUnit%1").arg(i), units.Name(i), true);
        item->setData(i);
        m_unitGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] { m_commands.SelectUnit(i); });
    }
    // When SelectedUnit matches no index, every unit item ends up unchecked.
    SyncUnitChecks();
}

void TContextMenu::RebuildSkinsMenu()
{
    // The skin items of the last build sit between "基础皮肤" and mnuSeparator3.
    const QList<QAction*> items = m_skinsMenu->actions();
    // Example: with actions [quality, separator, default, skin1, skin2, separator3, ...], first is
    // 3 and end is 5, so skin1 and skin2 go. The loop walks a copy of the list, so removing
    // actions does not disturb it.
    const qsizetype first = items.indexOf(m_defaultSkin) + 1;
    const qsizetype end = items.indexOf(m_separator3);
    for (qsizetype i = first; i < end; ++i) {
        m_skinsMenu->removeAction(items[i]);
        // removeAction only takes the item out of the menu, so it is deleted as well.
        delete items[i];
    }

    const TSkinList* skins = m_commands.Skins();
    // With no skin list, only the default skin item is left.
    if (!skins) return;
    // Index 0 is already shown by the default skin item.
    for (int i = 1; i < skins->SkinNames.size(); ++i) {
        auto* item = new QAction(skins->SkinNames[i], m_skinsMenu);
        item->setObjectName(QStringLiteral("mnuSkin%1").arg(i));
        item->setCheckable(true);
        item->setData(i);
        m_skinGroup->addAction(item);
        // Inserting before the end marker keeps the skins in list order, ahead of "关于此皮肤".
        m_skinsMenu->insertAction(m_separator3, item);
        connect(item, &QAction::triggered, this, [this, i] { m_commands.SelectSkin(i); });
    }
    SyncSkinChecks();
}

void TContextMenu::SyncUnitChecks()
{
    const int selected = m_commands.Units().SelectedUnit();
    for (QAction* item : m_unitGroup->actions())
        item->setChecked(item->data().toInt() == selected);
}

void TContextMenu::SyncSkinChecks()
{
    // An index outside the list leaves the default skin's item checked:
    // that is the skin the list falls back to.
    const TSkinList* skins = m_commands.Skins();
    // Example: a SelectedIndex of 7 with five names, or a negative one, checks tag 0.
    const int selected = skins && skins->SelectedIndex >= 0 && skins->SelectedIndex < skins->SkinNames.size()
        ? skins->SelectedIndex
        : 0;
    for (QAction* item : m_skinGroup->actions())
        item->setChecked(item->data().toInt() == selected);
}

void TContextMenu::RefreshItems()
{
    const bool high = m_commands.Option(TOption::Quality);
    m_low->setChecked(!high);
    m_high->setChecked(high);
    for (const auto& [item, option] : m_optionItems)
        item->setChecked(m_commands.Option(option));
    // Set on every refresh because the zero offset can change without the units menu being
    // rebuilt.
    m_zeroAngle->setChecked(m_commands.State().ZeroAngle != 0.0f);
    SyncUnitChecks();
    SyncSkinChecks();

    EnableFor(m_customUnits, TWindowCommand::CustomUnits);
    EnableFor(m_aboutThisSkin, TWindowCommand::AboutThisSkin);
    EnableFor(m_moreSkins, TWindowCommand::MoreSkins);
    EnableFor(m_transparency, TWindowCommand::Transparency);
    EnableFor(m_magnifier, TWindowCommand::Magnifier);
    EnableFor(m_help, TWindowCommand::Help);
    EnableFor(m_webLink, TWindowCommand::WebSite);
    EnableFor(m_runAtStart, TWindowCommand::RunAtStart);
    // Shown only while the window is hidden in the tray, so "显示量角器" appears just when there is
    // something to restore.
    m_open->setVisible(m_window.HiddenInTray());
}

void TContextMenu::PopupMenu1Popup()
{
    // Rescanning first means the refresh that follows checks against the skins as they stand when
    // the menu opens.
    m_commands.RescanSkins();
    RefreshItems();
}
