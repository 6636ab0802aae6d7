#pragma once

namespace vorta::ui {

// Shows the wait cursor for as long as it lives; nested ones stack.
class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    // Restores the cursor early; the destructor then does nothing.
    void release();

private:
    bool m_active = true;
};

} // namespace vorta::ui
