#pragma once

#include "app/SmallWindowCursor.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class TDexelOptions;

// The opacity slider of the protractor window. The slider is the opacity in
// percent (10..100); the option "Transparency" stored in the options file is
// 100 minus it. The protractor follows the slider at once; "确定" keeps and
// saves the value, "取消", Escape and the close button restore the value the
// window was opened with.
class TfrmTransparency : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMinOpacity = 10;
    static constexpr int kMaxOpacity = 100;

    static int TransparencyFromPosition(int position) { return 100 - position; }
    // The slider position for a stored value; values the slider cannot show
    // are brought into its range.
    static int PositionFromTransparency(int transparency);

    // setOpacityPercent is the protractor window's SetOpacityPercent: it is
    // given the slider position after the option has been set, and is to
    // mark the scene dirty so the new opacity shows.
    TfrmTransparency(TDexelOptions& options, std::function<void(int percent)> setOpacityPercent,
                     TScreenCursorFn setCursor = {}, QWidget* parent = nullptr);

    // Shows the window modally unless it is already on show. Returns after it
    // has been closed (or at once when it was on show already).
    void Execute();

    // The value "取消" goes back to.
    int RememberedTransparency() const { return m_remembered; }

    QLabel* Label1 = nullptr;
    QLabel* lblTrans = nullptr;
    QSlider* trkTransparency = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void trkTransparencyChange(int position);
    void cmdOkClick();
    void cmdCancelClick();

    // Escape and the close button land here: they cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Takes the current option as the value to return to and puts the slider on it.
    void TakeCurrentValue();

    TDexelOptions& m_options;
    std::function<void(int)> m_setOpacityPercent;
    int m_remembered = 0;
    bool m_closing = false;
};
