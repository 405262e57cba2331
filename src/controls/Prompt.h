#pragma once

#include <QString>
#include <functional>

// The one way the program shows a plain message box. Tests replace the shower to record what the
// user would have been told instead of blocking on a modal dialog.
class Prompt
{
public:
    using Shower = std::function<void(const QString& message)>;

    static void show(const QString& message);

    // Replaces the shower; an empty one restores the real message box.
    static void setShower(Shower shower);

private:
    static Shower& shower();
};
