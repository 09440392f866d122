#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

// The desktop's way of starting the program: the launcher entry is
// D-Bus-activatable, so a menu or a launcher calls Activate on the bus name
// instead of starting another process. The bus starts the program if it is
// not running, and the same call then shows it; if it runs, it comes to the
// front. Either way exactly one protractor comes up.
class TDesktopActivation : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    // The path the desktop derives from the launcher entry's name.
    static constexpr const char* Path = "/com/kelvaro/Gyrolan";

    explicit TDesktopActivation(std::function<void()> activate, QObject* parent = nullptr);

    // Registers at Path; before the bus name is taken, so that an
    // activation's call never arrives before the object.
    bool Register(QDBusConnection connection);

public slots:
    void Activate(const QVariantMap& platformData);
    // The launcher entry takes no files; opening shows the program as well.
    void Open(const QStringList& uris, const QVariantMap& platformData);
    // The entry declares no actions.
    void ActivateAction(const QString& actionName, const QVariantList& parameter, const QVariantMap& platformData);

private:
    std::function<void()> m_activate;
};
