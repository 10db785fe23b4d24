#pragma once

#include "TRBaseGlobal.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace TRBase {

// Whole-file JSON reading and writing. Failures give neutral values: ParseJsonFile a null
// value (a missing key gives the undefined value), the others an empty object or array.
class TRBASE_EXPORT CJsonReader
{
public:
    static QJsonValue ParseJsonFile(const QString& path, const QString& key);
    static QJsonObject ParseJsonFileToObject(const QString& path);
    static QJsonArray ParseJsonFileToArray(const QString& path);
    static void SaveJsonFile(const QString& path, const QJsonObject& object);
};

} // namespace TRBase
