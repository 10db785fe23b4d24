/*
 * Fixes the MIME type to application/pdf for COperateSystem's default-launcher calls and returns
 * their results unchanged.
 */
#include "CAssocUtils.h"

#include "COperateSystem.h"

namespace TRBase {

namespace {
const QString& pdfMimeType()
{
    static const QString type = QStringLiteral("application/pdf");
    return type;
}
} // namespace

bool CAssocUtils::IsPdfLauncher(const QString& appId)
{
    return COperateSystem::IsDefaultLauncher(appId, pdfMimeType());
}

// The second argument is ignored: COperateSystem gets an empty QString in third place.
bool CAssocUtils::SetPdfLauncher(const QString& appId, const QString&, bool forAllUsers)
{
    return COperateSystem::SetDefaultLauncher(appId, pdfMimeType(), QString(), forAllUsers);
}

bool CAssocUtils::ResetPdfLauncher(const QString& appId)
{
    return COperateSystem::ResetDefaultLauncher(appId, pdfMimeType());
}

} // namespace TRBase
