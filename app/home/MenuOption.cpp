/*
 * Holds three check boxes that say which context menu entries the user wants. InitView creates
 * them in display order under two captions, SetOption loads them from a map and GetOption returns
 * their state under the same keys. The page only carries the choices and does not touch the
 * context menu itself.
 */
#include "MenuOption.h"

#include "TRApplication.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kEditPdf = QStringLiteral("EditPdf");
const QString kPdfConverter = QStringLiteral("PdfConverter");
const QString kConvert2Pdf = QStringLiteral("Convert2Pdf");
} // namespace

MenuOption::MenuOption(QWidget *parent) : QWidget(parent)
{
    InitView();
}

// Builds the label around the entry's name: "Convert to PDF" becomes Add "Convert to PDF" to
// context menu. The box lands at the end of the panel's layout, so the order of calls in InitView
// decides which caption it stands under.
QCheckBox *MenuOption::AddCheckBox(QWidget *panel, const QString &entry)
{
    auto *box = new QCheckBox(QObject::tr("Add \"%1\" to context menu").arg(entry), this);
    box->setObjectName(QStringLiteral("chk_box"));
    box->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    box->setAttribute(Qt::WA_MacShowFocusRect, false);
    panel->layout()->addWidget(box);
    return box;
}

void MenuOption::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(QObject::tr("Quick Access"), this);
    title->setObjectName(QStringLiteral("panel_title"));
    layout->addWidget(title);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget_panel"));
    // Must exist before the first AddCheckBox call, which adds to the panel's layout.
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setSpacing(12);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(panel);

    const QString product = TRApplication::GetAppValue(QStringLiteral("Title"));
    auto *pdfFiles = new QLabel(QObject::tr("For PDF Files"), panel);
    pdfFiles->setObjectName(QStringLiteral("label_normal"));
    panelLayout->addWidget(pdfFiles);
    m_editPdf = AddCheckBox(panel, QObject::tr("Edit with %1").arg(product));
    m_pdfConverter = AddCheckBox(panel, QObject::tr("%1 Converter").arg(product));
    auto *otherFiles = new QLabel(QObject::tr("For Other Files"), panel);
    otherFiles->setObjectName(QStringLiteral("label_normal"));
    panelLayout->addWidget(otherFiles);
    m_convert2Pdf = AddCheckBox(panel, QObject::tr("Convert to PDF"));
}

void MenuOption::SetOption(const QMap<QString, QVariant> &option)
{
    // A key missing from the map unchecks its box, since an invalid variant converts to false.
    m_editPdf->setChecked(option.value(kEditPdf).toBool());
    m_pdfConverter->setChecked(option.value(kPdfConverter).toBool());
    m_convert2Pdf->setChecked(option.value(kConvert2Pdf).toBool());
}

QMap<QString, QVariant> MenuOption::GetOption() const
{
    return {{kEditPdf, m_editPdf->isChecked()},
            {kPdfConverter, m_pdfConverter->isChecked()},
            {kConvert2Pdf, m_convert2Pdf->isChecked()}};
}
