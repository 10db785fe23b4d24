#pragma once

#include "KLToolsGlobal.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// The outcome of an image in the current run.
enum ImageItemState {
    ImageReady = 0,
    ImageFailed = 1,
    ImageCompleted = 2,
};

// One image of the image list: its source, its sort keys, its thumbnail (decoded on first
// use) and the outcome of the last run.
class KLTOOLS_EXPORT CImageListItem
{
public:
    QVariant thumbnail;
    bool thumbnailLoaded = false;
    QString outputName;
    QString outputPath;
    QString filePath;
    QString fileName;
    QDateTime addTime;
    QDateTime modifyTime;
    qint64 fileSize = 0;
    int state = ImageReady;
    // Why the last run failed this image; empty otherwise.
    QString failureReason;
};
