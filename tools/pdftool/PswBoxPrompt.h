#pragma once

// Header only: the password box lives in libTRPDF, which builds on libKLTools, so only a
// program or test that links both includes this and installs it once.

#include "PdfPasswordPrompt.h"
#include "PswBox.h"

#include <QObject>
#include <QPointer>

class PswBoxPrompt
{
public:
    static void Install() { PdfPasswordPrompt::Install(&PswBoxPrompt::Run); }

    static int Run(QWidget *window, const QString &quotedName, const PdfPasswordPrompt::TryPassword &tryPassword)
    {
        // On the heap: a window closed during exec takes its children along.
        QPointer<PswBox> box = new PswBox(window);
        box->SetBoxText(quotedName);
        box->ShowMask(window, false);
        PswBox *raw = box.data();
        QObject::connect(raw, &PswBox::SignalCheckPsw, window ? static_cast<QObject *>(window) : raw,
                         [raw, &tryPassword](bool &ok) { ok = tryPassword(raw->getPassword()); });
        const int result = box->exec();
        // The handler refers to the caller's locals: the box goes before they do.
        if (box) {
            box->SlotHideMask();
            delete box.data();
        }
        return result;
    }
};
