#pragma once

// A process-wide service that the window layer installs and tests replace:
// the installed implementation, or a built-in fallback when none is.
template <class Interface> class TInstalledService {
public:
    static Interface*& Installed()
    {
        static Interface* service = nullptr;
        return service;
    }
    // Installs a service (nullptr restores the fallback) and returns the
    // previous one. The caller keeps ownership and must outlive the installation.
    static Interface* Install(Interface* service)
    {
        Interface* previous = Installed();
        Installed() = service;
        return previous;
    }
    static Interface& Current(Interface& fallback)
    {
        Interface* service = Installed();
        return service ? *service : fallback;
    }
};

// Installs a service for the lifetime of a scope, then restores the previous one.
template <class Interface> class TScopedService {
public:
    explicit TScopedService(Interface& service)
        : m_previous(TInstalledService<Interface>::Install(&service))
    { }
    ~TScopedService() { TInstalledService<Interface>::Install(m_previous); }
    TScopedService(const TScopedService&) = delete;
    TScopedService& operator=(const TScopedService&) = delete;

private:
    Interface* m_previous;
};
