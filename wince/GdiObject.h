#pragma once
// A GDI object (a DIB section or a brush). It counts the device contexts that have it selected,
// so it cannot be deleted while one still uses it.

#include "wince/WinTypes.h"

#include <atomic>

namespace wince {

class GdiObject {
public:
    virtual ~GdiObject() = default;
    bool stock() const { return m_stock; }
    int selections() const { return m_selections; }
    void addSelection(int delta) { m_selections += delta; }

protected:
    explicit GdiObject(bool stock)
        : m_stock(stock)
    {
    }

private:
    bool m_stock;
    std::atomic<int> m_selections { 0 };
};

}
