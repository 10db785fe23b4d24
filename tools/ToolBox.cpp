#include "ToolBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>

namespace {

constexpr int kPswRole = Qt::UserRole + 1;

struct ToolText
{
    const char *word;
    const char *text;
};

// Display texts are translated in the "QObject" context.
const ToolText kTools[] = {
    {"pdf2word", QT_TRANSLATE_NOOP("QObject", "PDF to Word")},
    {"pdf2excel", QT_TRANSLATE_NOOP("QObject", "PDF to Excel")},
    {"pdf2ppt", QT_TRANSLATE_NOOP("QObject", "PDF to PPT")},
    {"pdf2image", QT_TRANSLATE_NOOP("QObject", "PDF to Image")},
    {"office2pdf", QT_TRANSLATE_NOOP("QObject", "Office to PDF")},
    {"image2pdf", QT_TRANSLATE_NOOP("QObject", "Image to PDF")},
    {"compress", QT_TRANSLATE_NOOP("QObject", "Compress PDF")},
    {"merge", QT_TRANSLATE_NOOP("QObject", "Merge PDF")},
    {"split", QT_TRANSLATE_NOOP("QObject", "Split PDF")},
};
constexpr int kToolCount = int(sizeof(kTools) / sizeof(kTools[0]));

} // namespace

ToolBox::ToolBox(QWidget *parent) : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ToolBox"));
    auto *central = new QWidget(this);
    auto *layout = new QHBoxLayout(central);
    m_tools = new QListWidget(central);
    m_tools->setObjectName(QStringLiteral("tool_list"));
    m_pages = new QStackedWidget(central);
    for (int i = 0; i < kToolCount; ++i) {
        auto *item = new QListWidgetItem(m_tools);
        item->setData(Qt::UserRole, QString::fromLatin1(kTools[i].word));
        auto *files = new QListWidget(m_pages);
        files->setObjectName(QStringLiteral("files_") + QString::fromLatin1(kTools[i].word));
        m_pages->addWidget(files);
    }
    layout->addWidget(m_tools, 0);
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);
    connect(m_tools, &QListWidget::currentRowChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_tools->setCurrentRow(0);
    resize(960, 640);
    UpdateText();
}

ToolBox::~ToolBox() = default;

ToolBox *ToolBox::CreateToolBox(QWidget *parent)
{
    return new ToolBox(parent);
}

QStringList ToolBox::ToolNames()
{
    QStringList names;
    for (const ToolText &tool : kTools)
        names << QString::fromLatin1(tool.word);
    return names;
}

void ToolBox::BringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

void ToolBox::AddOperateFile(const QString &path, const QString &psw, const QVariant &operate)
{
    const int tool = qMax(0, ToolNames().indexOf(operate.toString()));
    m_tools->setCurrentRow(tool);
    if (path.isEmpty())
        return;
    QListWidget *files = FileList(tool);
    for (int i = 0; i < files->count(); ++i) {
        if (files->item(i)->data(Qt::UserRole).toString() == path)
            return;
    }
    auto *item = new QListWidgetItem(path, files);
    item->setData(Qt::UserRole, path);
    item->setData(kPswRole, psw);
}

QString ToolBox::CurrentTool() const
{
    const int row = m_tools->currentRow();
    return row >= 0 && row < kToolCount ? QString::fromLatin1(kTools[row].word) : QString();
}

QStringList ToolBox::ToolFiles(const QString &tool) const
{
    QStringList paths;
    const int index = ToolNames().indexOf(tool);
    if (index < 0)
        return paths;
    const QListWidget *files = FileList(index);
    for (int i = 0; i < files->count(); ++i)
        paths << files->item(i)->data(Qt::UserRole).toString();
    return paths;
}

QListWidget *ToolBox::FileList(int tool) const
{
    return static_cast<QListWidget *>(m_pages->widget(tool));
}

void ToolBox::UpdateText()
{
    setWindowTitle(QCoreApplication::translate("QObject", "PDF Tools"));
    for (int i = 0; i < kToolCount; ++i)
        m_tools->item(i)->setText(QCoreApplication::translate("QObject", kTools[i].text));
}

void ToolBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        UpdateText();
    QMainWindow::changeEvent(event);
}
