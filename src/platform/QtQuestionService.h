#pragma once

#include "services/QuestionService.h"

#include <QMessageBox>
#include <QString>

// The question in a modal message box; Yes is the default, Escape means No.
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
