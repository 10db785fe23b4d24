#pragma once

#include "KLToolsGlobal.h"

#include <QString>

#include <functional>

class QWidget;

// How a tool page asks for a document's open password. The prompt box belongs to the
// document library, which itself builds on this one, so the application installs it
// (PswBoxPrompt::Install).
class KLTOOLS_EXPORT PdfPasswordPrompt
{
public:
    // Called for every password the user confirms; true when it opened the document, which
    // closes the prompt.
    using TryPassword = std::function<bool(const QString &password)>;
    // Shows the prompt for the file (its name in double quotation marks) over the window and
    // returns 0 when the user cancelled. The prompt is gone when it returns.
    using Prompt = std::function<int(QWidget *window, const QString &quotedName, const TryPassword &tryPassword)>;

    static void Install(Prompt prompt);
    static bool IsInstalled();
    // 0 without an installed prompt: nobody can be asked.
    static int Ask(QWidget *window, const QString &quotedName, const TryPassword &tryPassword);
};
