#pragma once

#include <QString>

// A question with the buttons Yes and No.
class IQuestionService {
public:
    virtual ~IQuestionService() = default;
    // True for Yes; closing the box counts as No.
    virtual bool AskYesNo(const QString& title, const QString& text) = 0;
};
