#pragma once

#include "TRCoreGlobal.h"

#include <QObject>
#include <QString>

// The member account. This platform has no account service: nobody is signed in.
class TRCORE_EXPORT CMemberManager : public QObject
{
    Q_OBJECT
public:
    static CMemberManager *getInstance(QObject *parent = nullptr);

    bool IsLogin() const;
    // The member's e-mail address; empty when nobody is signed in.
    QString GetMemberEmail() const;

private:
    explicit CMemberManager(QObject *parent);

    QString m_email;
};
