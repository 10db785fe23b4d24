/*
 * Offers the default zoom, page layout and cursor in three combo boxes and exchanges the choices
 * with the caller as a map. InitView builds the boxes through AddPanel and stores a fixed value
 * beside the translated text of each item. SetOption looks a handed value up among those items,
 * and GetOption reads the value of the current item back under the same key. Saving the map is
 * left to the caller.
 */
#include "DisplayOption.h"

#include "CPdfView.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

const QString kView = QStringLiteral("Page_View");
const QString kLayout = QStringLiteral("Page_Layout");
const QString kCursor = QStringLiteral("Page_Cursor");

// The first item whose value equals the stored one; the box keeps its item when none does.
// Variant equality compares numbers by value and converts text ("1" equals 1).
void SelectByValue(QComboBox *box, const QVariant &value)
{
    // An absent key arrives as an invalid variant and leaves the box on its current item.
    if (!value.isValid())
        return;
    // The scan runs from the top: a stored 100 selects Actual Size, the first item of the zoom
    // box, even if a 100% item follows further down.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i) == value) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

} // namespace

DisplayOption::DisplayOption(QWidget *parent) : QWidget(parent)
{
    InitView();
    // The boxes exist only once InitView has run, so the filter is installed after it.
    for (QComboBox *box : {m_view, m_layout, m_cursor})
        box->installEventFilter(this);
}

QComboBox *DisplayOption::AddPanel(const QString &text)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("widget_panel"));
    auto *layout = new QHBoxLayout(panel);
    layout->setSpacing(12);
    layout->setContentsMargins(12, 8, 8, 8);
    auto *label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("label_normal"));
    auto *box = new QComboBox(panel);
    box->setObjectName(QStringLiteral("combo_box"));
    box->setFixedSize(204, 28);
    box->setItemDelegate(new QStyledItemDelegate(box));
    layout->addWidget(label);
    layout->addWidget(box);
    // The page's own layout must be set before the first panel is added. The local variable hides
    // the layout() function, hence the explicit this.
    this->layout()->addWidget(panel);
    return box;
}

void DisplayOption::InitView()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(QObject::tr("Display"), this);
    title->setObjectName(QStringLiteral("panel_title"));
    layout->addWidget(title);
    layout->addSpacing(8);

    m_view = AddPanel(QObject::tr("Default Page View"));
    // 100 is the actual size, the negative values fit the page, its width or its height.
    m_view->addItem(QObject::tr("Actual Size"), 100.0f);
    m_view->addItem(QObject::tr("Fit Page"), -1.0f);
    m_view->addItem(QObject::tr("Fit Width"), -2.0f);
    m_view->addItem(QObject::tr("Fit Height"), -3.0f);
    // Only what the document view can show: it clamps any other zoom to its range.
    for (const float zoom : {6400.0f, 3200.0f, 2400.0f, 1600.0f, 800.0f, 400.0f, 200.0f, 150.0f, 125.0f, 100.0f, 75.0f,
                             50.0f, 25.0f, 10.0f, 5.0f}) {
        // The 'g' format drops trailing zeros, so 150.0f reads "150%".
        if (zoom >= CPdfView::kMinZoom && zoom <= CPdfView::kMaxZoom)
            m_view->addItem(QString::number(zoom, 'g', 6) + QLatin1Char('%'), zoom);
    }

    m_layout = AddPanel(QObject::tr("Default Page Layout"));
    m_layout->view()->setMinimumWidth(204);
    m_layout->addItem(QObject::tr("Single Page View"), 0);
    m_layout->addItem(QObject::tr("Single Page Scrolling"), 1);
    m_layout->addItem(QObject::tr("Two Page View"), 2);
    m_layout->addItem(QObject::tr("Two Page Scrolling"), 3);

    m_cursor = AddPanel(QObject::tr("Default Cursor"));
    m_cursor->addItem(QObject::tr("Select"), 0);
    m_cursor->addItem(QObject::tr("Hand"), 1);
}

void DisplayOption::SetOption(const QMap<QString, QVariant> &option)
{
    SelectByValue(m_view, option.value(kView));
    SelectByValue(m_layout, option.value(kLayout));
    SelectByValue(m_cursor, option.value(kCursor));
}

QMap<QString, QVariant> DisplayOption::GetOption() const
{
    // The first item added to an empty box becomes current, so an untouched page answers 100, 0
    // and 0.
    return {{kView, m_view->currentData()}, {kLayout, m_layout->currentData()}, {kCursor, m_cursor->currentData()}};
}

bool DisplayOption::eventFilter(QObject *watched, QEvent *event)
{
    // Swallowing the wheel keeps a scroll across the page from changing a choice; clicks and keys
    // still reach the boxes.
    if (event->type() == QEvent::Wheel && (watched == m_view || watched == m_layout || watched == m_cursor))
        return true;
    return QWidget::eventFilter(watched, event);
}
