#pragma once

#include "services/MessageService.h"

#include <QApplication>
#include <QMessageBox>

// Messages as modal message boxes titled with the application's name;
// information comes in a plain box without an icon.
class TQtMessageService final : public IMessageService {
public:
    void ShowMessage(const QString& text, Severity severity) override
    {
        const QString title = QApplication::applicationDisplayName();
        switch (severity) {
        case Severity::Information: {
            // A plain box: just the text and OK.
            QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok);
            box.exec();
            break;
        }
        case Severity::Warning: QMessageBox::warning(nullptr, title, text); break;
        case Severity::Error: QMessageBox::critical(nullptr, title, text); break;
        }
    }
};
