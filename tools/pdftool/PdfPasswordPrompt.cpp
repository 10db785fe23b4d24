#include "PdfPasswordPrompt.h"

namespace {

PdfPasswordPrompt::Prompt &Installed()
{
    static PdfPasswordPrompt::Prompt prompt;
    return prompt;
}

} // namespace

void PdfPasswordPrompt::Install(Prompt prompt)
{
    Installed() = std::move(prompt);
}

bool PdfPasswordPrompt::IsInstalled()
{
    return bool(Installed());
}

int PdfPasswordPrompt::Ask(QWidget *window, const QString &quotedName, const TryPassword &tryPassword)
{
    // A copy: a prompt installed again while this one runs must not pull it from under us.
    const Prompt prompt = Installed();
    return prompt ? prompt(window, quotedName, tryPassword) : 0;
}
