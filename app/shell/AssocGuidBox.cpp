/*
 * Builds a dialog that explains two steps side by side, each with a heading, a picture and a text,
 * with an arrow column between them and one button below. The product title appears in two ways:
 * as plain text in the heading, and HTML-escaped inside the rich text of the second step. The
 * picture labels get only an object name here, no pixmap.
 */
#include "AssocGuidBox.h"

#include "TRApplication.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The text goes into the markup as it is, so a caller must escape anything that is not meant as
// HTML.
QString addBoldFlag(const QString &text)
{
    return QStringLiteral("<b>%1</b>").arg(text);
}

namespace {

QLabel *Label(QWidget *parent, const char *name, const QString &text = QString())
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A step's explanation: rich text, so that the bold words show.
QLabel *StepText(QWidget *parent, const QString &text)
{
    QLabel *label = Label(parent, "label_normal", text);
    // The fixed width of 240 equals that of the step headings, so heading and text line up; a
    // longer translation wraps and adds height instead.
    label->setTextFormat(Qt::RichText);
    label->setFixedWidth(240);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

} // namespace

AssocGuidBox::AssocGuidBox(QWidget *parent) : QWKDialog(parent)
{
    // InitView creates m_ok, which both the connection and the focus call below need.
    InitView(contentWidget());
    InitConnect();
    m_ok->setFocus(Qt::OtherFocusReason);
}

void AssocGuidBox::InitView(QWidget *content)
{
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    QWidget *bar = titleBar();
    // The width matches the grid below: margins 32 + 32, two step columns of 240, the arrow column
    // of 40 and two gaps of 8 make 600. Changing one of these means changing the bar too.
    bar->setFixedWidth(600);
    layout->addWidget(bar);

    // The product's title is shown as it is, never read as markup.
    const QString title = TRApplication::GetAppValue(QStringLiteral("Title"));
    QLabel *heading =
        Label(content, "label_title", QObject::tr("Two Steps to Set %1 as the Default PDF Viewer").arg(title));
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignHCenter);
    layout->addWidget(heading);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    grid->setContentsMargins(32, 16, 32, 16);
    grid->setAlignment(Qt::AlignHCenter);

    // Steps sit in columns 0 and 2; column 1 is left for the arrow, which is placed in the picture
    // row only.
    for (const int column : {0, 2}) {
        QLabel *step = Label(content, "label_normal", column == 0 ? QObject::tr("Step 1") : QObject::tr("Step 2"));
        step->setFixedSize(240, 24);
        step->setAlignment(Qt::AlignHCenter);
        grid->addWidget(step, 0, column);
    }
    QLabel *step1 = Label(content, "img_step1");
    step1->setFixedSize(204, 257);
    grid->addWidget(step1, 1, 0, Qt::AlignHCenter);
    QLabel *to = Label(content, "img_to");
    to->setFixedSize(40, 32);
    to->setAlignment(Qt::AlignCenter);
    grid->addWidget(to, 1, 1);
    QLabel *step2 = Label(content, "img_step2");
    step2->setFixedSize(204, 257);
    grid->addWidget(step2, 1, 2, Qt::AlignHCenter);

    // Both markers are filled in one pass, so a "%2" inside a filled-in word stays as it is.
    grid->addWidget(StepText(content, QObject::tr("Click %1 below, then click %2 in the pop-up.")
                                          .arg(addBoldFlag(QObject::tr("Set as Default")),
                                               addBoldFlag(QObject::tr("Change")))),
                    2, 0);
    // StepText reads its text as HTML, so the title is escaped before the bold tags go round it:
    // "A&B" becomes "A&amp;B" and is displayed as "A&B".
    grid->addWidget(StepText(content, QObject::tr("Select %1 from the list, then click %2 to apply changes.")
                                          .arg(addBoldFlag(title.toHtmlEscaped()), addBoldFlag(QObject::tr("OK")))),
                    2, 2);
    layout->addLayout(grid);

    auto *buttonBar = new QWidget(content);
    buttonBar->setObjectName(QStringLiteral("widget_button"));
    auto *buttonLayout = new QHBoxLayout(buttonBar);
    buttonLayout->setContentsMargins(16, 16, 16, 16);
    buttonLayout->setSpacing(8);
    buttonLayout->setAlignment(Qt::AlignHCenter);
    // Created as a child of the dialog, then moved into buttonBar by addWidget.
    m_ok = new QPushButton(QObject::tr("Set as Default"), this);
    m_ok->setObjectName(QStringLiteral("button_ok"));
    m_ok->setMinimumWidth(160);
    m_ok->setFixedHeight(32);
    m_ok->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    buttonLayout->addWidget(m_ok);
    layout->addWidget(buttonBar);

    // The dialog content takes its height from the wrapped texts and cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AssocGuidBox::InitConnect()
{
    connect(m_ok, &QPushButton::clicked, this, &AssocGuidBox::SlotClickedOK);
}

void AssocGuidBox::SlotClickedOK()
{
}
