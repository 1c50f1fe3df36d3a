#pragma once
// What a page of a window asks of the window that holds it. A page unit
// includes this, never its window's form, so the window can include its
// pages without an include circle.
#include "platform/UnicodeString.h"

namespace sx::forms {

class PageHost {
public:
    // Every change handler of a page: the window's unsaved-changes mark, set
    // unless the pages are being filled by code.
    virtual void MarkChanged() = 0;
    // The status bar's short hint of the control the mouse entered.
    virtual void ShowHint(UnicodeStringView controlName) = 0;

    // True while controls are being filled by code (a LoadingScope is alive).
    bool Loading() const { return m_loading > 0; }

    // Filling controls from code for the length of a scope: their change
    // handlers see Loading() and leave the mark alone.
    class LoadingScope {
    public:
        explicit LoadingScope(PageHost& host) : m_host(host) { ++m_host.m_loading; }
        ~LoadingScope() { --m_host.m_loading; }
        LoadingScope(const LoadingScope&) = delete;
        LoadingScope& operator=(const LoadingScope&) = delete;

    private:
        PageHost& m_host;
    };

protected:
    PageHost() = default;
    ~PageHost() = default;
    PageHost(const PageHost&) = delete;
    PageHost& operator=(const PageHost&) = delete;

private:
    int m_loading = 0;
};

} // namespace sx::forms
