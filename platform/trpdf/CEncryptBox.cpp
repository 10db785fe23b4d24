/*
 * Collects the passwords, permissions and encryption method for a document and closes as accepted
 * only through the checks in SlotConfirm. Refused input leaves the box open with an error line.
 * The getters read the widgets directly, so they must be called while the box still exists. A test
 * answer, shared by all boxes, is written into the same widgets and passes the same checks, which
 * lets the getters work as after a real run.
 */
#include "CEncryptBox.h"

#include <FolvaneRecords.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// A null pointer means that no test answer is set. Being a local static, it is made at first use
// and does not depend on the order in which other statics are set up.
std::unique_ptr<CEncryptBox::TestAnswer> &Answer()
{
    static std::unique_ptr<CEncryptBox::TestAnswer> answer;
    return answer;
}

// The engine writes at most 127 bytes of a password.
constexpr int kMaxPasswordLength = 127;
} // namespace

CEncryptBox::CEncryptBox(QWidget *parent)
    : QWKDialog(parent)
{
    setObjectName(QStringLiteral("encrypt_box"));
    m_frame = CBoxFrame::Build(this, tr("Encrypt PDF"));

    auto *open = new QLabel(tr("Password to open the document:"), this);
    open->setObjectName(QStringLiteral("label_normal"));
    m_frame.body->addWidget(open);
    m_user = AddPasswordEdit(QStringLiteral("edit_user_psw"), tr("Password"));
    m_userConfirm = AddPasswordEdit(QStringLiteral("edit_user_psw_confirm"), tr("Confirm password"));

    auto *owner = new QLabel(tr("Password to change the permissions:"), this);
    owner->setObjectName(QStringLiteral("label_normal"));
    m_frame.body->addWidget(owner);
    m_owner = AddPasswordEdit(QStringLiteral("edit_owner_psw"), tr("Password"));
    m_ownerConfirm = AddPasswordEdit(QStringLiteral("edit_owner_psw_confirm"), tr("Confirm password"));

    // The starting ticks match the default permissions of TestAnswer: printing and copying
    // allowed, the other two refused.
    m_print = AddPermission(QStringLiteral("check_print"), tr("Allow printing"), true);
    m_copy = AddPermission(QStringLiteral("check_copy"), tr("Allow copying text and images"), true);
    m_modify = AddPermission(QStringLiteral("check_modify"), tr("Allow changing the document"), false);
    m_comment = AddPermission(QStringLiteral("check_comment"), tr("Allow comments and form filling"), false);

    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("combo_box"));
    // The first item added becomes the current one, so AES 256-bit is the default. Each code is
    // stored as item data, which keeps Method() independent of the translated text and the order.
    m_method->addItem(tr("AES 256-bit"), int(FOLVANE_ENCRYPT_AES_256));
    m_method->addItem(tr("AES 128-bit"), int(FOLVANE_ENCRYPT_AES_128));
    m_method->addItem(tr("RC4 128-bit"), int(FOLVANE_ENCRYPT_RC4_128));
    m_frame.body->addWidget(m_method);

    m_frame.ok->setText(tr("Encrypt"));
    connect(m_frame.ok, &QPushButton::clicked, this, &CEncryptBox::SlotConfirm);
}

CEncryptBox::~CEncryptBox()
{
    // The edits' undo history keeps typed text too.
    for (QLineEdit *edit : {m_user, m_userConfirm, m_owner, m_ownerConfirm}) {
        // The edits are children of the box and still exist here; the base destructor deletes them
        // later.
        edit->clear();
        // clear() can be undone, whereas setText() also resets the undo history.
        edit->setText(QString());
    }
}

QLineEdit *CEncryptBox::AddPasswordEdit(const QString &name, const QString &placeholder)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kMaxPasswordLength);
    edit->setPlaceholderText(placeholder);
    m_frame.body->addWidget(edit);
    return edit;
}

QCheckBox *CEncryptBox::AddPermission(const QString &name, const QString &text, bool checked)
{
    auto *box = new QCheckBox(text, this);
    box->setObjectName(name);
    box->setChecked(checked);
    m_frame.body->addWidget(box);
    return box;
}

QString CEncryptBox::UserPassword() const
{
    return m_user->text();
}

QString CEncryptBox::OwnerPassword() const
{
    return m_owner->text();
}

int CEncryptBox::Permissions() const
{
    // With the starting ticks the result is 512 + 2052 + 16 = 2580; with all four ticked it is
    // 3900.
    int bits = AlwaysAllowed;
    if (m_print->isChecked())
        bits |= AllowPrint;
    if (m_copy->isChecked())
        bits |= AllowCopy;
    if (m_modify->isChecked())
        bits |= AllowModify;
    if (m_comment->isChecked())
        bits |= AllowComment;
    return bits;
}

int CEncryptBox::Method() const
{
    return m_method->currentData().toInt();
}

QString CEncryptBox::ErrorText() const
{
    return m_error;
}

void CEncryptBox::SlotConfirm()
{
    m_error.clear();
    // The first failed check gives the message. One password may stay empty as long as its
    // confirmation is empty too.
    if (m_user->text().isEmpty() && m_owner->text().isEmpty())
        m_error = tr("Enter a password to open the document or to change its permissions.");
    else if (m_user->text() != m_userConfirm->text() || m_owner->text() != m_ownerConfirm->text())
        m_error = tr("The passwords do not match.");
    else if (!m_user->text().isEmpty() && m_user->text() == m_owner->text())
        m_error = tr("The two passwords must differ: the permissions would bind no one.");
    // Called on success as well, since an empty text hides the line left by an earlier attempt.
    m_frame.ShowError(m_error);
    if (m_error.isEmpty())
        accept();
}

int CEncryptBox::exec()
{
    const std::unique_ptr<TestAnswer> &answer = Answer();
    if (!answer)
        return QWKDialog::exec();
    SlotHideMask();
    if (!answer->accept)
        return Rejected;
    // The confirmations get the same texts, so a test answer cannot fail the match check, but it
    // can fail the other two. The method is not part of the answer and stays as the combo box has
    // it.
    m_user->setText(answer->userPassword);
    m_userConfirm->setText(answer->userPassword);
    m_owner->setText(answer->ownerPassword);
    m_ownerConfirm->setText(answer->ownerPassword);
    // A permission may span two bits, and both must be set: 4 alone does not tick printing, 4 |
    // 2048 does.
    m_print->setChecked((answer->permissions & AllowPrint) == AllowPrint);
    m_copy->setChecked((answer->permissions & AllowCopy) == AllowCopy);
    m_modify->setChecked((answer->permissions & AllowModify) == AllowModify);
    m_comment->setChecked((answer->permissions & AllowComment) == AllowComment);
    // SlotConfirm sets a result only when it accepts. Without this reset, a refused answer could
    // return the Accepted of an earlier run.
    setResult(Rejected);
    SlotConfirm();
    return result();
}

void CEncryptBox::SetTestAnswer(const TestAnswer &answer)
{
    // Stores a copy and replaces an earlier answer; it stays in force for later boxes until
    // cleared.
    Answer() = std::make_unique<TestAnswer>(answer);
}

void CEncryptBox::ClearTestAnswer()
{
    Answer().reset();
}
