#pragma once

#include "TRControlGlobal.h"

#include <QProxyStyle>

// Proxy style that draws menu icons at 16 pixels.
class TRCONTROL_EXPORT CMenuStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit CMenuStyle(QStyle *style = nullptr);

    int pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};
