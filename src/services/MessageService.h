#pragma once

#include <QString>

#include <cstdio>

// The few messages the headless logic must put in front of the user (skin
// problems, mostly) go through this interface, so that the logic never opens
// a window itself. Whoever makes the logic hands it the service: the program
// one that shows a message box, tests one that records what would have been
// shown.
class IMessageService {
public:
    enum class Severity { Information, Warning, Error };

    virtual ~IMessageService() = default;
    // Shows a plain message with an OK button and returns when it is dismissed.
    virtual void ShowMessage(const QString& text, Severity severity) = 0;
};

// Without a window system the best place for a message is the standard
// error stream.
class TStderrMessageService final : public IMessageService {
public:
    void ShowMessage(const QString& text, Severity) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
    }
};
