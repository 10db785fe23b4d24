/*
 * Loads a whole file into a QJsonDocument through one shared helper, then takes the wanted shape
 * out of it; saving goes through QSaveFile. Errors are not reported to the caller in either
 * direction.
 */
#include "CJsonReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace TRBase {

namespace {
bool readDocument(const QString& path, QJsonDocument& document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    document = QJsonDocument::fromJson(file.readAll(), &error);
    return error.error == QJsonParseError::NoError;
}
} // namespace

QJsonValue CJsonReader::ParseJsonFile(const QString& path, const QString& key)
{
    QJsonDocument document;
    if (!readDocument(path, document))
        return QJsonValue();
    const QJsonObject object = document.object();
    // A root that is an array also arrives here as an empty object, so it gives null and not the
    // undefined value of a missing key.
    if (object.isEmpty())
        return QJsonValue();
    return object.value(key);
}

QJsonObject CJsonReader::ParseJsonFileToObject(const QString& path)
{
    QJsonDocument document;
    if (!readDocument(path, document))
        return QJsonObject();
    return document.object();
}

QJsonArray CJsonReader::ParseJsonFileToArray(const QString& path)
{
    QJsonDocument document;
    if (!readDocument(path, document))
        return QJsonArray();
    return document.array();
}

// Written to a temporary file and renamed over the target: a store is never left half
// written.
void CJsonReader::SaveJsonFile(const QString& path, const QJsonObject& object)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(object).toJson());
    // Only commit replaces the target. After a write error it fails and the earlier file stays.
    file.commit();
}

} // namespace TRBase
