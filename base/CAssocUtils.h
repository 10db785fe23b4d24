#pragma once

#include "TRBaseGlobal.h"

#include <QString>

namespace TRBase {

// The default-application calls applied to PDF files.
class TRBASE_EXPORT CAssocUtils
{
public:
    static bool IsPdfLauncher(const QString& appId);
    static bool SetPdfLauncher(const QString& appId, const QString& displayName, bool forAllUsers);
    static bool ResetPdfLauncher(const QString& appId);
};

} // namespace TRBase
