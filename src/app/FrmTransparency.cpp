#include "app/FrmTransparency.h"

#include "settings/DexelOptions.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <algorithm>
#include <utility>

int TfrmTransparency::PositionFromTransparency(int transparency)
{
    // Computed wide so that an absurd stored value cannot overflow.
    const long long position = 100LL - transparency;
    return int(std::clamp<long long>(position, kMinOpacity, kMaxOpacity));
}

TfrmTransparency::TfrmTransparency(TDexelOptions& options, std::function<void(int)> setOpacityPercent,
                                   TScreenCursorFn setCursor, QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                  | Qt::WindowCloseButtonHint)
    , m_options(options)
    , m_setOpacityPercent(std::move(setOpacityPercent))
{
    setWindowTitle(QCoreApplication::translate("TfrmTransparency", "更改透明度"));
    setFixedSize(224, 113);

    Label1 = new QLabel(QCoreApplication::translate("TfrmTransparency", "透明度:"), this);
    Label1->move(9, 7);

    lblTrans = new QLabel(QStringLiteral("50"), this);
    lblTrans->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // As tall as its font needs: some CJK fonts need a pixel more than 16.
    lblTrans->setGeometry(165, 7, 30, std::max(16, lblTrans->fontMetrics().height()));

    trkTransparency = new QSlider(Qt::Horizontal, this);
    trkTransparency->setGeometry(3, 23, 209, 25);
    trkTransparency->setRange(kMinOpacity, kMaxOpacity);
    trkTransparency->setTickInterval(10);
    trkTransparency->setTickPosition(QSlider::TicksBelow);
    trkTransparency->setSingleStep(1);
    trkTransparency->setPageStep(10);

    cmdOk = new QPushButton(QCoreApplication::translate("TfrmTransparency", "确定"), this);
    cmdOk->setGeometry(33, 55, 75, 21);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QCoreApplication::translate("TfrmTransparency", "取消"), this);
    cmdCancel->setGeometry(113, 55, 75, 21);
    cmdCancel->setAutoDefault(false);

    connect(trkTransparency, &QSlider::valueChanged, this, &TfrmTransparency::trkTransparencyChange);
    connect(cmdOk, &QPushButton::clicked, this, &TfrmTransparency::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmTransparency::cmdCancelClick);

    auto* cursors = new TSmallWindowCursor(std::move(setCursor), this);
    cursors->Watch(this, TSmallWindowCursor::Normal);
    cursors->Watch(cmdOk, TSmallWindowCursor::Control);
    cursors->Watch(cmdCancel, TSmallWindowCursor::Control);

    TakeCurrentValue();

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmTransparency::TakeCurrentValue()
{
    m_remembered = m_options.Transparency;
    trkTransparency->setValue(PositionFromTransparency(m_options.Transparency));
    // The label always shows the position, also when setting it changed nothing.
    lblTrans->setText(QString::number(trkTransparency->value()));
}

void TfrmTransparency::showEvent(QShowEvent* event)
{
    // The value to go back to is the one in force when the window opens, so
    // that "取消" after an earlier "确定" keeps what was confirmed.
    TakeCurrentValue();
    QDialog::showEvent(event);
}

void TfrmTransparency::Execute()
{
    if (isVisible()) return;
    exec();
}

void TfrmTransparency::trkTransparencyChange(int position)
{
    lblTrans->setText(QString::number(position));
    m_options.Transparency = TransparencyFromPosition(position);
    if (m_setOpacityPercent) m_setOpacityPercent(position);
}

void TfrmTransparency::cmdOkClick()
{
    const int position = trkTransparency->value();
    m_options.Transparency = TransparencyFromPosition(position);
    m_options.Save();
    m_remembered = m_options.Transparency;
    if (m_setOpacityPercent) m_setOpacityPercent(position);
    m_closing = true;
    QDialog::accept();
    m_closing = false;
}

void TfrmTransparency::cmdCancelClick()
{
    if (m_setOpacityPercent) m_setOpacityPercent(PositionFromTransparency(m_remembered));
    // After the call, so the stored value wins even where the slider could
    // not show it.
    m_options.Transparency = m_remembered;
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void TfrmTransparency::reject()
{
    // QDialog::accept() may come back here through the close event; only a
    // close from outside is a cancel.
    if (m_closing) {
        QDialog::reject();
        return;
    }
    cmdCancelClick();
}
