/*
 * Question box with a check box, plus named yes/no marks kept on disk. The dialog part only adds
 * the check box to the base prompt; the marks are static and need no dialog. Reading and writing a
 * mark both load the whole JSON object from the file, and nothing is cached between calls.
 */
#include "TRCheckBox.h"

#include "TRApplication.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QVBoxLayout>

namespace {

bool g_testChecked = false;
constexpr qint64 kMaxMarksFile = 1024 * 1024;

QString marksPath()
{
    return TRApplication::AppCacheDirPath() + QStringLiteral("/setting/marks.json");
}

QJsonObject readMarks()
{
    QFile file(marksPath());
    // A missing, unreadable or oversized file counts as having no marks.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxMarksFile)
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TRCheckBox::TRCheckBox(bool modal, QWidget *parent, const QString &title, const QString &text,
                       const QString &checkText, const QString &button1, const QString &button2)
    : TRPromptDialog(modal, parent, title, text, QString(), {button1, button2})
{
    setObjectName(QStringLiteral("check_box_dialog"));
    QVBoxLayout *body = bodyLayout();
    m_check = new QCheckBox(checkText, body->parentWidget());
    m_check->setObjectName(QStringLiteral("chk_box"));
    // Above the stretch and the button row.
    body->insertWidget(body->count() - 2, m_check);
}

TRCheckBox::~TRCheckBox() = default;

bool TRCheckBox::IsChecked() const
{
    return m_check->isChecked();
}

void TRCheckBox::SetChecked(bool checked)
{
    m_check->setChecked(checked);
}

void TRCheckBox::SetTestChecked(bool checked)
{
    g_testChecked = checked;
}

void TRCheckBox::ApplyTestAnswer(int)
{
    // The answer number is not needed here; only the state stored by SetTestChecked counts.
    m_check->setChecked(g_testChecked);
}

bool TRCheckBox::IsMarked(const QString &key)
{
    return readMarks().value(key).toBool(false);
}

bool TRCheckBox::SetMarked(const QString &key, bool marked)
{
    if (key.isEmpty())
        return false;
    QJsonObject marks = readMarks();
    // An absent key also reads as false, so contains() is what lets a first explicit false be
    // written.
    if (marks.value(key).toBool(false) == marked && marks.contains(key))
        return true;
    marks.insert(key, marked);
    const QString path = marksPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old file is replaced only by commit(), so a failed write leaves it intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(marks).toJson());
    return file.commit();
}
