/*
 * Asks for a new base name and renames the file on disk, keeping its suffix. SetNewName must come
 * before exec, since it supplies the path and fills the edit. The OK button or a test answer hands
 * a name to Apply, which lets the static RenameFile check and rename, then keeps the error text
 * for lastError and shows it in the frame. An empty error text means success, and only then does
 * OK close the dialog as accepted.
 */
#include "CRenameBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A null string means no test answer.
QString &TestAnswer()
{
    static QString answer;
    return answer;
}
} // namespace

CRenameBox::CRenameBox(QWidget *parent)
    : QWKDialog(parent)
{
    setObjectName(QStringLiteral("rename_box"));
    m_frame = CBoxFrame::Build(this, tr("Rename"));
    auto *label = new QLabel(tr("File name:"), this);
    label->setObjectName(QStringLiteral("label_rename"));
    m_frame.body->addWidget(label);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edit_rename"));
    m_edit->setMaxLength(255);
    m_frame.body->addWidget(m_edit);
    connect(m_frame.ok, &QPushButton::clicked, this, &CRenameBox::SlotConfirm);
    // Return in the edit reaches the default OK button. Without a focus widget the dialog
    // would give the focus to that button, and typed keys would go there.
    m_edit->setFocus();
    setTabOrder(m_edit, m_frame.ok);
    setTabOrder(m_frame.ok, m_frame.cancel);
}

void CRenameBox::SetNewName(const QString &path)
{
    m_path = path;
    newPath.clear();
    // Splits at the last dot, as suffix() does in RenameFile, so the two halves fit together
    // again: "a.b.pdf" shows "a.b" and gets ".pdf" back.
    m_edit->setText(QFileInfo(path).completeBaseName());
    m_edit->selectAll();
}

QString CRenameBox::lastError() const
{
    return m_error;
}

QString CRenameBox::RenameFile(const QString &path, const QString &baseName, QString &target)
{
    target.clear();
    const QString name = baseName.trimmed();
    if (name.isEmpty())
        return tr("The file name cannot be empty.");
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return tr("The file name cannot contain \"/\".");
    const QFileInfo info(path);
    if (!info.exists())
        return tr("The file might have been moved, damaged, or deleted.");
    const QString suffix = info.suffix();
    const QString fileName = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    // Counts UTF-8 bytes, not characters as the edit's limit does: 100 characters of three bytes
    // each plus ".pdf" make 304 and are refused.
    if (fileName.toUtf8().size() > 255)
        return tr("The file name is too long.");
    const QString candidate = info.dir().filePath(fileName);
    if (candidate == info.filePath())
        return tr("The new name is the same as the old one.");
    // exists() follows links and gives false for a dangling one, so the link itself is tested too.
    if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
        return tr("A file with this name already exists.");
    // On Linux Qt renames without replacing, so a file made meanwhile is not overwritten.
    QFile file(path);
    if (!file.rename(candidate))
        return tr("The file could not be renamed: %1").arg(file.errorString());
    target = candidate;
    return QString();
}

bool CRenameBox::Apply(const QString &baseName)
{
    m_error = RenameFile(m_path, baseName, newPath);
    m_frame.ShowError(m_error);
    return m_error.isEmpty();
}

void CRenameBox::SlotConfirm()
{
    if (Apply(m_edit->text()))
        done(QDialog::Accepted);
}

int CRenameBox::exec()
{
    if (!TestAnswer().isNull()) {
        const int result = Apply(TestAnswer()) ? QDialog::Accepted : QDialog::Rejected;
        SlotHideMask();
        return result;
    }
    m_frame.PrepareToShow();
    return QWKDialog::exec();
}

void CRenameBox::SetTestAnswer(const QString &name)
{
    // Null would switch the test mode off, so a null name is stored as a non-null string.
    TestAnswer() = name.isNull() ? QStringLiteral("") : name;
}

void CRenameBox::ClearTestAnswer()
{
    TestAnswer() = QString();
}
