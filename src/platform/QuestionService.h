#pragma once

#include <QMessageBox>
#include <QString>

// A question with the buttons Yes and No.
class IQuestionService {
public:
    virtual ~IQuestionService() = default;
    // True for Yes; closing the box counts as No.
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
};

class TQtQuestionService final : public IQuestionService {
public:
    bool AskYesNo(const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
};
