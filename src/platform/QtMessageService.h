#pragma once

#include "platform/MessageService.h"

#include <QApplication>
#include <QMessageBox>

// Messages as modal message boxes titled with the application's name.
class TQtMessageService final : public IMessageService {
public:
    void showMessage(const QString& text, Severity severity) override
    {
        const QString title = QApplication::applicationDisplayName();
        switch (severity) {
        case Severity::Information: QMessageBox::information(nullptr, title, text); break;
        case Severity::Warning: QMessageBox::warning(nullptr, title, text); break;
        case Severity::Error: QMessageBox::critical(nullptr, title, text); break;
        }
    }
};
