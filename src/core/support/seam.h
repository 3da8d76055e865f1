#pragma once

// A process-wide seam: the implementation a test or the program installed,
// or the built-in fallback while none is installed. The prompts, the file
// chooser, the clock and the machine settings are each one of these.
template <typename Interface> class Seam {
public:
    explicit Seam(Interface& fallback) : m_fallback(fallback) {}

    Interface& get() const { return m_installed ? *m_installed : m_fallback; }
    // Installs implementation (not owned); nullptr restores the fallback.
    void install(Interface* implementation) { m_installed = implementation; }

private:
    Interface& m_fallback;
    Interface* m_installed = nullptr;
};
